#include "platform/wayland/WaylandWindowServer.hpp"

#include "os/linux/ProcFs.hpp"

namespace corvane::wayland {

std::vector<DesktopWindow> windowsOfPid(WaylandDesktop& desktop, Pid pid) {
  std::vector<DesktopWindow> windows;
  for (DesktopWindow& w : desktop.windows()) {
    if (w.pid == pid) windows.push_back(std::move(w));
  }
  return windows;
}

std::vector<WindowInfo> WaylandWindowServer::windowList() {
  std::vector<WindowInfo> list;
  // Only toplevels are listed: every one is a window people work in.
  for (const DesktopWindow& w : desktop_.windows()) {
    WindowInfo info;
    info.layer = 0;
    if (w.pid) info.ownerPid = *w.pid;
    list.push_back(info);
  }
  return list;
}

std::optional<RunningApp> WaylandWindowServer::runningApp(Pid pid) {
  if (!os::processRuns(pid)) return std::nullopt;
  RunningApp app;
  app.pid = pid;
  app.policy = ActivationPolicy::accessory;
  for (const DesktopWindow& w : windowsOfPid(desktop_, pid)) {
    app.policy = ActivationPolicy::regular;
    const std::string& appId = w.toplevel->state.appId;
    if (app.bundleId || appId.empty()) continue;
    // The app id names the app ("foot", "org.gnome.Nautilus"): its last part is the name.
    app.bundleId = appId;
    app.name = appId.substr(appId.rfind('.') + 1);
  }
  if (!app.name) app.name = os::processName(pid);
  return app;
}

std::vector<Screen> WaylandWindowServer::screens() {
  std::vector<Screen> screens;
  WaylandSession* session = desktop_.session();
  if (!session) return screens;
  session->connection().pump();
  // The compositor lists its outputs in no particular order; the one at the layout's origin
  // stands in for the primary screen.
  for (const auto& output : session->outputs().all()) {
    const Screen s{output->frame(), double(output->scale)};
    if (s.frame.x == 0 && s.frame.y == 0) screens.insert(screens.begin(), s);
    else screens.push_back(s);
  }
  return screens;
}

}  // namespace corvane::wayland
