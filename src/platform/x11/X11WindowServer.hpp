#pragma once
// The window list, apps and screens of an X display.

#include "platform/WindowServer.hpp"
#include "platform/x11/X11Clients.hpp"

namespace corvane::x11 {

class X11WindowServer final : public WindowServer {
 public:
  explicit X11WindowServer(X11Clients& clients) : clients_(clients) {}

  std::vector<WindowInfo> windowList() override;
  std::optional<RunningApp> runningApp(Pid pid) override;
  std::vector<Screen> screens() override;
  std::optional<std::vector<WindowAtPoint>> windowsAt(Point point) override;

 private:
  X11Clients& clients_;
};

// The clients of `pid`, front to back; with `ordinaryOnly`, only those on layer 0.
std::vector<Window> windowsOfPid(X11Clients& clients, Pid pid, bool ordinaryOnly);

}  // namespace corvane::x11
