#pragma once
// Hyprland's request socket: one request per connection ("j/clients"), answered with JSON
// and then closed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wayland/CompositorIpc.hpp"
#include "platform/wayland/DeadlineSocket.hpp"

namespace corvane::wayland {

class HyprlandIpc final : public CompositorIpc {
 public:
  HyprlandIpc(std::string socketPath, double timeoutSeconds,
              size_t maxReplyBytes = MAX_IPC_REPLY_BYTES);

  std::string name() const override { return "Hyprland"; }
  const std::string& socketPath() const override { return socketPath_; }
  std::optional<std::vector<IpcView>> views() override;
  std::optional<std::vector<IpcOutput>> outputs() override;
  std::optional<ViewStack> stack() override;

  // Sends `command` ("j/clients"); the whole reply, or none when it did not end within the
  // time-out or grew past the cap.
  std::optional<std::string> request(std::string_view command);

 private:
  std::string socketPath_;
  double timeoutSeconds_;
  size_t maxReplyBytes_;
};

}  // namespace corvane::wayland
