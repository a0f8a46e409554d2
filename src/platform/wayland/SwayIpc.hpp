#pragma once
// sway's IPC: the i3 wire format on the unix socket SWAYSOCK names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/wayland/CompositorIpc.hpp"
#include "platform/wayland/DeadlineSocket.hpp"

namespace corvane::wayland {

// The i3 message types we send.
enum class SwayMessage : uint32_t { GET_OUTPUTS = 3, GET_TREE = 4 };

class SwayIpc final : public CompositorIpc {
 public:
  SwayIpc(std::string socketPath, double timeoutSeconds,
          size_t maxReplyBytes = MAX_IPC_REPLY_BYTES);

  std::string name() const override { return "sway"; }
  const std::string& socketPath() const override { return socketPath_; }
  std::optional<std::vector<IpcView>> views() override;
  std::optional<std::vector<IpcOutput>> outputs() override;
  std::optional<ViewStack> stack() override;

  // Sends `type` with an empty payload; the reply's payload, or none when no well-formed reply
  // of that type came within the time-out.
  std::optional<std::string> request(SwayMessage type);

 private:
  std::string socketPath_;
  double timeoutSeconds_;
  size_t maxReplyBytes_;
};

}  // namespace corvane::wayland
