#pragma once
// The window list (Quartz), running applications (AppKit, through the runtime) and the displays.

#include "platform/WindowServer.hpp"

namespace corvane::macos {

class MacWindowServer final : public WindowServer {
 public:
  std::vector<WindowInfo> windowList() override;
  std::optional<RunningApp> runningApp(Pid pid) override;
  std::vector<Screen> screens() override;
  // The window list's on-screen windows are front to back; the first whose bounds hold the
  // point is the one it shows, paired with the app's Accessibility window of the same frame.
  std::optional<std::vector<WindowAtPoint>> windowsAt(Point point) override;
};

}  // namespace corvane::macos
