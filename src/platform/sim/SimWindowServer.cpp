#include "platform/sim/SimAdapters.hpp"

namespace corvane::sim {

std::vector<WindowInfo> SimWindowServer::windowList() {
  const SimWorld& world = world_.enter();
  std::vector<WindowInfo> list;
  for (auto serial : world.windows().stackingOrder()) {
    const SimWindow& w = *world.windows().window(serial);
    list.push_back({w.spec.layer, w.pid});
  }
  return list;
}

std::optional<RunningApp> SimWindowServer::runningApp(Pid pid) {
  const SimWorld& world = world_.enter();
  if (const SimApp* a = world.windows().app(pid)) {
    return RunningApp{pid, a->spec.name, a->spec.bundleId, a->spec.policy};
  }
  // The responsible process is a running app too when the scenario names it as one.
  const Responsible& r = world.scenario().responsible;
  if (r.kind == Responsible::Kind::other && r.pid == pid && (r.name || r.bundleId)) {
    return RunningApp{pid, r.name, r.bundleId, ActivationPolicy::regular};
  }
  return std::nullopt;
}

std::vector<Screen> SimWindowServer::screens() { return world_.enter().scenario().screens; }

}  // namespace corvane::sim
