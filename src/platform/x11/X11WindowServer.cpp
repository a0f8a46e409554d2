#include "platform/x11/X11WindowServer.hpp"

#include <X11/extensions/Xrandr.h>

#include "os/linux/ProcFs.hpp"
#include "platform/x11/X11PointOwner.hpp"

namespace corvane::x11 {
std::vector<Window> windowsOfPid(X11Clients& clients, Pid pid, bool ordinaryOnly) {
  std::vector<Window> windows;
  for (const ClientWindow& c : clients.clients()) {
    if (c.pid == pid && (!ordinaryOnly || c.layer == 0)) windows.push_back(c.window);
  }
  return windows;
}

std::vector<WindowInfo> X11WindowServer::windowList() {
  X11Connection::CallGuard guard(clients_.connection());
  std::vector<WindowInfo> list;
  for (const ClientWindow& c : clients_.clients()) {
    WindowInfo info;
    info.layer = c.layer;
    if (c.pid) info.ownerPid = *c.pid;
    list.push_back(info);
  }
  return list;
}

std::optional<std::vector<WindowAtPoint>> X11WindowServer::windowsAt(Point point) {
  X11Connection::CallGuard guard(clients_.connection());
  return windowAtPoint(clients_, point);
}

std::optional<RunningApp> X11WindowServer::runningApp(Pid pid) {
  X11Connection::CallGuard guard(clients_.connection());
  if (!os::processRuns(pid)) return std::nullopt;
  RunningApp app;
  app.pid = pid;
  app.policy = ActivationPolicy::accessory;
  for (const ClientWindow& c : clients_.clients()) {
    if (c.pid != pid) continue;
    if (c.layer == 0) app.policy = ActivationPolicy::regular;
    if (app.bundleId || !c.windowClass) continue;
    if (!c.windowClass->className.empty()) app.name = c.windowClass->className;
    // In the role of a bundle id: the toolkit's application id, else instance and class.
    app.bundleId = c.applicationId ? *c.applicationId
                                   : c.windowClass->instance + "." + c.windowClass->className;
  }
  if (!app.name) app.name = os::processName(pid);
  return app;
}

std::vector<Screen> X11WindowServer::screens() {
  X11Connection::CallGuard guard(clients_.connection());
  std::vector<Screen> screens;
  X11Connection& x = clients_.connection();
  Display* d = x.display();
  if (!d) return screens;
  if (x.hasRandr) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(d, x.root(), True, &count);
    for (int i = 0; i < count; ++i) {
      const XRRMonitorInfo& m = monitors[i];
      const Screen s{{double(m.x), double(m.y), double(m.width), double(m.height)}, 1.0};
      if (m.primary) screens.insert(screens.begin(), s);
      else screens.push_back(s);
    }
    if (monitors) XRRFreeMonitors(monitors);
  }
  if (screens.empty()) {
    const int n = DefaultScreen(d);
    screens.push_back({{0, 0, double(DisplayWidth(d, n)), double(DisplayHeight(d, n))}, 1.0});
  }
  return screens;
}

}  // namespace corvane::x11
