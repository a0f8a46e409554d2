#include "engine/PointOwner.hpp"

#include "base/ToolError.hpp"
#include "text/Format.hpp"

namespace corvane {
namespace {

std::string pointText(Point p) {
  return "(" + text::twoDecimals(p.x) + ", " + text::twoDecimals(p.y) + ")";
}

// The app as listings name it; its pid when it has no name.
std::string appName(const EngineContext& context, const WindowAtPoint& window) {
  if (!window.pid) return "an unknown app";
  const auto app = context.platform().windowServer().runningApp(*window.pid);
  if (app && app->name && !app->name->empty()) return *app->name;
  if (app && app->bundleId && !app->bundleId->empty()) return *app->bundleId;
  return "the app with pid " + std::to_string(*window.pid);
}

}  // namespace

void requirePointShows(const EngineContext& context, const WindowTable& windows,
                       const WindowEntry& entry, Point global, Point given) {
  const auto shown = context.platform().windowServer().windowsAt(global);
  if (!shown) return;
  if (shown->empty()) {
    // A desktop that sees no window where the window's own frame is does not know better than
    // the frame; outside it, the press would land on the desktop itself.
    if (windows.windowFrame(entry).contains(global)) return;
    throw ToolError("The point " + pointText(given) + " of " + entry.app +
                    " lies outside its window, where no window is shown; nothing was sent.");
  }
  const WindowAtPoint& front = shown->front();
  if (front.window && front.window == entry.element) return;
  throw ToolError("The point " + pointText(given) + " of " + entry.app + " is covered by " +
                  appName(context, front) + " (" + front.title + "); nothing was sent.");
}

}  // namespace corvane
