#pragma once
// The window list, running applications and screens: what the window server and the workspace
// know without asking the apps themselves. Nothing here throws; a failed query is empty.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/Pid.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Geometry.hpp"

namespace corvane {

// How an app takes part in the desktop: "regular" apps have windows and a place in the Dock;
// accessory apps and background agents never appear in window listings.
enum class ActivationPolicy { regular, accessory, prohibited };

// One window of the window list. A member is empty when the system gave no integer for it.
struct WindowInfo {
  std::optional<std::int64_t> layer{};     // 0 for ordinary windows; menus, docks, overlays other
  std::optional<std::int64_t> ownerPid{};
};

struct RunningApp {
  Pid pid = 0;
  std::optional<std::string> name{};       // localized name
  std::optional<std::string> bundleId{};
  ActivationPolicy policy = ActivationPolicy::regular;
};

struct Screen {
  Rect frame{};          // global display points, top-left origin (already converted)
  double scale = 1.0;  // backing scale: pixels per point
};

// A window that a global point lies on.
struct WindowAtPoint {
  Element window;     // compares equal to the element the window is listed with; may be empty
  std::optional<Pid> pid{};
  std::string title;  // as the desktop gives it; empty when it gives none
};

class WindowServer {
 public:
  virtual ~WindowServer() = default;
  // Every window, on and off screen, front to back.
  virtual std::vector<WindowInfo> windowList() = 0;
  // The running application with this pid, or none.
  virtual std::optional<RunningApp> runningApp(Pid pid) = 0;
  // The screens, the primary one first.
  virtual std::vector<Screen> screens() = 0;
  // The shown windows whose area holds the point, front to back: the first is the one the point
  // shows, and a backend that can tell only that one gives it alone. Empty over no window. No
  // value where this desktop cannot tell.
  virtual std::optional<std::vector<WindowAtPoint>> windowsAt(Point) { return std::nullopt; }
};

}  // namespace corvane
