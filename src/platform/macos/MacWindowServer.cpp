#include "platform/macos/MacWindowServer.hpp"

#include <ApplicationServices/ApplicationServices.h>

#include <cmath>

#include "platform/macos/CFConvert.hpp"
#include "platform/macos/MacAccessibility.hpp"
#include "platform/macos/CFRef.hpp"
#include "platform/macos/ObjC.hpp"
#include "platform/macos/portable/MacScreenMath.hpp"

namespace corvane::macos {
namespace {

// NSApplicationActivationPolicy's values.
ActivationPolicy activationPolicy(NSInteger value) {
  switch (value) {
    case 0: return ActivationPolicy::regular;
    case 1: return ActivationPolicy::accessory;
    default: return ActivationPolicy::prohibited;
  }
}

// An NSString result, read as the CFString it also is.
std::optional<std::string> text(id string) { return utf8(objc::bridged(string)); }

// A window drawn fully transparent (an overlay some apps keep on screen) hides nothing.
bool transparent(CFDictionaryRef window) {
  const auto alpha = static_cast<CFNumberRef>(CFDictionaryGetValue(window, kCGWindowAlpha));
  double value = 1;
  return alpha && CFGetTypeID(alpha) == CFNumberGetTypeID() &&
         CFNumberGetValue(alpha, kCFNumberDoubleType, &value) && value <= 0;
}

// The app's Accessibility window with this frame, and its title.
void pairWithElement(Pid pid, const Rect& bounds, WindowAtPoint& found) {
  MacAccessibility ax;
  const Element app = ax.applicationElement(pid);
  ax.setMessagingTimeout(app, 1.0);
  const auto windows = axAs<ElementList>(ax.attribute(app, "AXWindows"));
  if (!windows) return;
  for (const Element& window : *windows) {
    const auto position = axAs<Point>(ax.attribute(window, "AXPosition"));
    const auto size = axAs<Size>(ax.attribute(window, "AXSize"));
    if (!position || !size) continue;
    if (std::fabs(position->x - bounds.x) < 1 && std::fabs(position->y - bounds.y) < 1 &&
        std::fabs(size->width - bounds.width) < 1 && std::fabs(size->height - bounds.height) < 1) {
      found.window = window;
      found.title = axAs<std::string>(ax.attribute(window, "AXTitle")).value_or("");
      return;
    }
  }
}

}  // namespace

std::optional<std::vector<WindowAtPoint>> MacWindowServer::windowsAt(Point point) {
  const auto windows = CFRef<CFArrayRef>::adopt(CGWindowListCopyWindowInfo(
      kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements, kCGNullWindowID));
  if (!windows) return std::nullopt;
  const CFIndex count = CFArrayGetCount(windows.get());
  for (CFIndex i = 0; i < count; ++i) {
    const CFTypeRef item = CFArrayGetValueAtIndex(windows.get(), i);
    if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID()) continue;
    const auto window = static_cast<CFDictionaryRef>(item);
    const auto boundsValue = static_cast<CFDictionaryRef>(CFDictionaryGetValue(window, kCGWindowBounds));
    CGRect cg{};
    if (!boundsValue || CFGetTypeID(boundsValue) != CFDictionaryGetTypeID() ||
        !CGRectMakeWithDictionaryRepresentation(boundsValue, &cg) || transparent(window)) {
      continue;
    }
    const Rect bounds{cg.origin.x, cg.origin.y, cg.size.width, cg.size.height};
    if (!bounds.contains(point)) continue;
    WindowAtPoint found{Element(), std::nullopt, ""};
    if (const auto pid = int64(CFDictionaryGetValue(window, kCGWindowOwnerPID))) {
      found.pid = static_cast<Pid>(*pid);
      pairWithElement(*found.pid, bounds, found);
    }
    return std::vector<WindowAtPoint>{std::move(found)};
  }
  return std::vector<WindowAtPoint>{};
}

std::vector<WindowInfo> MacWindowServer::windowList() {
  const auto windows = CFRef<CFArrayRef>::adopt(
      CGWindowListCopyWindowInfo(kCGWindowListOptionAll, kCGNullWindowID));
  std::vector<WindowInfo> list;
  if (!windows) return list;
  const CFIndex count = CFArrayGetCount(windows.get());
  list.reserve(static_cast<size_t>(count));
  for (CFIndex i = 0; i < count; ++i) {
    const CFTypeRef item = CFArrayGetValueAtIndex(windows.get(), i);
    if (!item || CFGetTypeID(item) != CFDictionaryGetTypeID()) continue;
    const auto window = static_cast<CFDictionaryRef>(item);
    list.push_back({int64(CFDictionaryGetValue(window, kCGWindowLayer)),
                    int64(CFDictionaryGetValue(window, kCGWindowOwnerPID))});
  }
  return list;
}

std::optional<RunningApp> MacWindowServer::runningApp(Pid pid) {
  objc::AutoreleasePool pool;
  const id app = objc::send<id>(objc::classNamed("NSRunningApplication"),
                                "runningApplicationWithProcessIdentifier:", static_cast<pid_t>(pid));
  if (!app) return std::nullopt;
  RunningApp result;
  result.pid = pid;
  result.name = text(objc::send<id>(app, "localizedName"));
  result.bundleId = text(objc::send<id>(app, "bundleIdentifier"));
  result.policy = activationPolicy(objc::send<NSInteger>(app, "activationPolicy"));
  return result;
}

std::vector<Screen> MacWindowServer::screens() {
  uint32_t count = 0;
  if (CGGetActiveDisplayList(0, nullptr, &count) != kCGErrorSuccess || count == 0) return {};
  std::vector<CGDirectDisplayID> ids(count);
  if (CGGetActiveDisplayList(count, ids.data(), &count) != kCGErrorSuccess) return {};
  ids.resize(count);
  std::vector<Screen> screens;
  for (const CGDirectDisplayID display :
       primaryFirst({ids.begin(), ids.end()}, CGMainDisplayID())) {
    // Quartz's display bounds are already global points with the origin at the top-left
    // corner of the main display, as ours are.
    const CGRect bounds = CGDisplayBounds(display);
    double scale = 1.0;
    if (CGDisplayModeRef mode = CGDisplayCopyDisplayMode(display)) {
      scale = backingScale(CGDisplayModeGetPixelWidth(mode), CGDisplayModeGetWidth(mode));
      CGDisplayModeRelease(mode);
    }
    screens.push_back({{bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height},
                       scale});
  }
  return screens;
}

}  // namespace corvane::macos
