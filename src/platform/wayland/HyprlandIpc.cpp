#include "platform/wayland/HyprlandIpc.hpp"

#include <chrono>

#include "platform/wayland/HyprlandReplies.hpp"
#include "platform/wayland/HyprlandStacking.hpp"

namespace corvane::wayland {

HyprlandIpc::HyprlandIpc(std::string socketPath, double timeoutSeconds, size_t maxReplyBytes)
    : socketPath_(std::move(socketPath)),
      timeoutSeconds_(timeoutSeconds),
      maxReplyBytes_(maxReplyBytes) {}

std::optional<std::string> HyprlandIpc::request(std::string_view command) {
  const auto deadline =
      DeadlineSocket::Clock::now() + std::chrono::duration_cast<DeadlineSocket::Clock::duration>(
                                         std::chrono::duration<double>(timeoutSeconds_));
  auto socket = DeadlineSocket::connect(socketPath_, deadline);
  if (!socket || !socket->sendAll(command)) return std::nullopt;
  // Hyprland marks the reply's end by closing the connection.
  return socket->receiveUntilClosed(maxReplyBytes_);
}

std::optional<std::vector<IpcView>> HyprlandIpc::views() {
  const auto reply = request("j/clients");
  if (!reply) return std::nullopt;
  return hyprlandViewsFromClients(*reply);
}

std::optional<std::vector<IpcOutput>> HyprlandIpc::outputs() {
  const auto reply = request("j/monitors");
  if (!reply) return std::nullopt;
  return hyprlandOutputsFromMonitors(*reply);
}

std::optional<ViewStack> HyprlandIpc::stack() {
  const auto clients = request("j/clients");
  const auto monitors = clients ? request("j/monitors") : std::nullopt;
  if (!clients || !monitors) return std::nullopt;
  auto views = hyprlandViewsFromClients(*clients);
  if (!views) return std::nullopt;
  auto shown = hyprlandShownViews(*clients, *monitors);
  if (!shown) return std::nullopt;
  return ViewStack{std::move(*views), std::move(*shown)};
}

}  // namespace corvane::wayland
