#include "platform/wayland/SwayIpc.hpp"

#include <chrono>
#include <cstring>

#include "platform/wayland/SwayReplies.hpp"
#include "platform/wayland/SwayStacking.hpp"

namespace corvane::wayland {
namespace {

constexpr std::string_view MAGIC = "i3-ipc";
// The magic, then the payload's length and the message type, both in native byte order.
constexpr size_t HEADER_SIZE = MAGIC.size() + 2 * sizeof(uint32_t);

std::string header(uint32_t length, uint32_t type) {
  std::string bytes(MAGIC);
  bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
  bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
  return bytes;
}

}  // namespace

SwayIpc::SwayIpc(std::string socketPath, double timeoutSeconds, size_t maxReplyBytes)
    : socketPath_(std::move(socketPath)),
      timeoutSeconds_(timeoutSeconds),
      maxReplyBytes_(maxReplyBytes) {}

// A connection per request rather than one kept open: a request is rare (a window lookup),
// connecting to a local socket is cheap, a restarted sway needs nothing from us, and a reply
// abandoned at the time-out cannot leave its tail in front of the next one.
std::optional<std::string> SwayIpc::request(SwayMessage type) {
  const auto deadline =
      DeadlineSocket::Clock::now() + std::chrono::duration_cast<DeadlineSocket::Clock::duration>(
                                         std::chrono::duration<double>(timeoutSeconds_));
  auto socket = DeadlineSocket::connect(socketPath_, deadline);
  if (!socket || !socket->sendAll(header(0, static_cast<uint32_t>(type)))) return std::nullopt;
  const auto replyHeader = socket->receiveExactly(HEADER_SIZE);
  if (!replyHeader || !replyHeader->starts_with(MAGIC)) return std::nullopt;
  uint32_t length = 0;
  uint32_t replyType = 0;
  std::memcpy(&length, replyHeader->data() + MAGIC.size(), sizeof length);
  std::memcpy(&replyType, replyHeader->data() + MAGIC.size() + sizeof length, sizeof replyType);
  if (replyType != static_cast<uint32_t>(type) || length > maxReplyBytes_) return std::nullopt;
  return socket->receiveExactly(length);
}

std::optional<std::vector<IpcView>> SwayIpc::views() {
  const auto tree = request(SwayMessage::GET_TREE);
  if (!tree) return std::nullopt;
  return swayViewsFromTree(*tree);
}

std::optional<std::vector<IpcOutput>> SwayIpc::outputs() {
  const auto reply = request(SwayMessage::GET_OUTPUTS);
  if (!reply) return std::nullopt;
  return swayOutputsFromReply(*reply);
}

std::optional<ViewStack> SwayIpc::stack() {
  const auto tree = request(SwayMessage::GET_TREE);
  if (!tree) return std::nullopt;
  auto views = swayViewsFromTree(*tree);
  if (!views) return std::nullopt;
  auto shown = swayShownViews(*tree, *views);
  if (!shown) return std::nullopt;
  return ViewStack{std::move(*views), std::move(*shown)};
}

}  // namespace corvane::wayland
