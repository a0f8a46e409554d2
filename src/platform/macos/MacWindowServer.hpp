#pragma once
// The window list (Quartz), running applications (AppKit, through the runtime) and the displays.

#include "platform/WindowServer.hpp"

namespace corvane::macos {

class MacWindowServer final : public WindowServer {
 public:
  std::vector<WindowInfo> windowList() override;
  std::optional<RunningApp> runningApp(Pid pid) override;
  std::vector<Screen> screens() override;
};

}  // namespace corvane::macos
