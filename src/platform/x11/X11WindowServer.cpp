#include "platform/x11/X11WindowServer.hpp"

#include <X11/extensions/Xrandr.h>
#include <signal.h>

#include <cerrno>
#include <fstream>

namespace corvane::x11 {
namespace {

std::optional<std::string> processName(Pid pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!in || !std::getline(in, name) || name.empty()) return std::nullopt;
  return name;
}

}  // namespace

bool processRuns(Pid pid) {
  if (pid <= 0) return false;
  // EPERM: it runs, it is just not ours to signal.
  return kill(pid, 0) == 0 || errno == EPERM;
}

std::vector<Window> windowsOfPid(X11Clients& clients, Pid pid, bool ordinaryOnly) {
  std::vector<Window> windows;
  for (const Window w : clients.frontToBack()) {
    if (clients.pidOf(w) != pid) continue;
    if (ordinaryOnly && clients.layerOf(w) != 0) continue;
    windows.push_back(w);
  }
  return windows;
}

std::vector<WindowInfo> X11WindowServer::windowList() {
  X11Connection::CallGuard guard(clients_.connection());
  std::vector<WindowInfo> list;
  for (const Window w : clients_.frontToBack()) {
    WindowInfo info;
    info.layer = clients_.layerOf(w);
    if (const auto pid = clients_.pidOf(w)) info.ownerPid = *pid;
    list.push_back(info);
  }
  return list;
}

std::optional<RunningApp> X11WindowServer::runningApp(Pid pid) {
  X11Connection::CallGuard guard(clients_.connection());
  if (!processRuns(pid)) return std::nullopt;
  RunningApp app;
  app.pid = pid;
  app.policy = ActivationPolicy::accessory;
  for (const Window w : windowsOfPid(clients_, pid, false)) {
    if (clients_.isNormal(w)) app.policy = ActivationPolicy::regular;
    if (app.bundleId) continue;
    if (const auto c = clients_.classOf(w)) {
      if (!c->className.empty()) app.name = c->className;
      // In the role of a bundle id: the toolkit's application id, else instance and class.
      if (auto id = clients_.applicationId(w)) app.bundleId = std::move(id);
      else app.bundleId = c->instance + "." + c->className;
    }
  }
  if (!app.name) app.name = processName(pid);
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
