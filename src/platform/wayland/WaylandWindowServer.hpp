#pragma once
// The window list, apps and screens of a Wayland desktop.

#include "platform/WindowServer.hpp"
#include "platform/wayland/WaylandDesktop.hpp"

namespace corvane::wayland {

class WaylandWindowServer final : public WindowServer {
 public:
  explicit WaylandWindowServer(WaylandDesktop& desktop) : desktop_(desktop) {}

  std::vector<WindowInfo> windowList() override;
  std::optional<RunningApp> runningApp(Pid pid) override;
  std::vector<Screen> screens() override;
  // From the compositor's IPC, read afresh; no value without one that tells its stacking.
  std::optional<std::vector<WindowAtPoint>> windowsAt(Point point) override;

 private:
  WaylandDesktop& desktop_;
};

// The windows of `pid`, front to back.
std::vector<DesktopWindow> windowsOfPid(WaylandDesktop& desktop, Pid pid);

}  // namespace corvane::wayland
