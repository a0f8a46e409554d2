#include "platform/macos/MacWindowServer.hpp"

#include <ApplicationServices/ApplicationServices.h>

#include "platform/macos/CFConvert.hpp"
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

}  // namespace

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
