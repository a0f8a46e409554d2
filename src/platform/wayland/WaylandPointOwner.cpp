// The windows a point lies on, from the compositor's own stacking, each named by the toplevel
// the window list knows it as.

#include "platform/wayland/WaylandAccessibility.hpp"
#include "platform/wayland/WaylandWindowMatch.hpp"
#include "platform/wayland/WaylandWindowServer.hpp"

namespace corvane::wayland {

std::optional<std::vector<WindowAtPoint>> WaylandWindowServer::windowsAt(Point point) {
  CompositorIpc* ipc = desktop_.ipc();
  WaylandSession* session = desktop_.session();
  if (!ipc || !session || !session->connection().pump()) return std::nullopt;
  const std::optional<ViewStack> stack = ipc->stack();
  if (!stack) return std::nullopt;
  const auto open = session->toplevels().open();
  std::vector<ToplevelState> states;
  for (const auto& toplevel : open) states.push_back(toplevel->state);
  const auto match = matchToViews(states, stack->views);
  std::vector<WindowAtPoint> found;
  for (const ShownView& shown : stack->shown) {
    if (shown.view >= stack->views.size() || !shown.area.contains(point)) continue;
    const IpcView& view = stack->views[shown.view];
    WindowAtPoint window{Element(), view.pid, view.title};
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (match[i] == shown.view && view.pid) {
        window.window = WaylandAccessibility::windowElement(*view.pid, open[i]);
      }
    }
    found.push_back(std::move(window));
  }
  return found;
}

}  // namespace corvane::wayland
