// The thin adapters over the world: the clock, the window server, posted events and the
// desktop services. Accessibility, capture and the process identity have files of their own.

#include "platform/sim/SimAdapters.hpp"

namespace corvane::sim {

// ---- The clock: the world's time. ----

double SimClock::uptime() { return world_.enter().seconds(); }

void SimClock::sleep(Seconds duration) { world_.enter().sleep(duration.count()); }

// ---- The window server: the stacking order, running apps, screens. ----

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

std::optional<std::vector<WindowAtPoint>> SimWindowServer::windowsAt(Point point) {
  const SimWorld& world = world_.enter();
  std::vector<WindowAtPoint> found;
  for (auto serial : world.windows().stackingOrder()) {
    const SimWindow& w = *world.windows().window(serial);
    if (w.spec.minimized || !w.spec.frame.contains(point)) continue;
    found.push_back({windowElement(w.pid, serial), w.pid, w.spec.title});
  }
  return found;
}

// ---- Posted events: refused kinds cannot be created; the rest are journaled as sent and then
// act on the world. ----

bool SimEvents::postToPid(Pid pid, const Event& event) { return post(pid, event); }

bool SimEvents::postToSystem(const Event& event) { return post(std::nullopt, event); }

void SimEvents::warpCursor(Point point) { world_.enter().warpCursor(point); }

void SimEvents::watchTarget(Pid, const Element& window) { watched_ = windowSerialOf(window); }

TargetLoss SimEvents::targetLoss() {
  if (!watched_) return TargetLoss::none;
  const SimWindow* window = world_.enter().windows().window(*watched_);
  if (!window) return TargetLoss::closed;
  return window->spec.minimized ? TargetLoss::hidden : TargetLoss::none;
}

bool SimEvents::post(std::optional<Pid> pid, const Event& event) {
  SimWorld& world = world_.enter();
  if (world.refuses(event)) return false;
  if (world.journaling()) journal(world, pid, event);
  world.deliver(pid, event);
  return true;
}

void SimEvents::journal(SimWorld& world, std::optional<Pid> pid, const Event& event) {
  JSON::Object line{{"to", pid ? JSON(*pid) : JSON("hid")},
                    {"type", JSON(static_cast<std::uint32_t>(event.type))}};
  if (event.isKeyboard()) {
    line["key"] = JSON(event.keyCode);
    line["flags"] = JSON(event.flags);
    if (!event.text.empty()) line["text"] = JSON(event.text);
  } else {
    if (event.flags) line["flags"] = JSON(event.flags);
    if (event.location) {
      line["x"] = journalNumber(event.location->x);
      line["y"] = journalNumber(event.location->y);
    }
  }
  if (event.isMouse()) {
    line["button"] = JSON(event.button);
    if (event.deltaX) line["dx"] = JSON(*event.deltaX);
    if (event.deltaY) line["dy"] = JSON(*event.deltaY);
    if (event.clickState) line["click"] = JSON(*event.clickState);
  }
  if (event.isScroll()) {
    line["wheel1"] = JSON(event.wheel1);
    line["wheel2"] = JSON(event.wheel2);
  }
  world.write("post", std::move(line));
}

// ---- The desktop services. ----

// Both always succeed: the journal is the only place they show.
bool SimDesktopServices::setPasteboardText(const std::string& text) {
  world_.enter().setPasteboard(text);
  return true;
}

bool SimDesktopServices::openURL(const std::string& url) {
  world_.enter().write("openURL", {{"url", JSON(url)}});
  return true;
}

}  // namespace corvane::sim
