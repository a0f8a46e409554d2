// The simulated desktop's model: apps, windows, the front app and key window, focus answers,
// the clock and the timeline. The platform groups live in the Sim*.cpp files beside this one.

#include "platform/sim/SimDesktop.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/sim/SimModifiers.hpp"

namespace corvane::sim {
namespace {

constexpr std::int64_t NS_PER_SECOND = 1000000000;
// A sleep longer than this is a mistake; capping it keeps virtual time from overflowing.
constexpr double LONGEST_SLEEP = 1e9;

std::int64_t toNanoseconds(double seconds) {
  return std::llround(std::min(seconds, LONGEST_SLEEP) * NS_PER_SECOND);
}

Scenario checked(Scenario s) {
  validateScenario(s);
  return s;
}

const char* actionName(TimelineAction::Kind kind) {
  using K = TimelineAction::Kind;
  switch (kind) {
    case K::quit: return "quit";
    case K::close: return "close";
    case K::resize: return "resize";
    case K::move: return "move";
    case K::retitle: return "retitle";
    case K::minimize: return "minimize";
    case K::activate: return "activate";
    case K::renameApp: return "renameApp";
    case K::open: return "open";
    case K::launch: return "launch";
    case K::grant: return "grant";
    case K::capture: return "capture";
    case K::focus: return "focus";
  }
  return "?";
}

}  // namespace

SimDesktop::SimDesktop(Scenario scenario, SimOptions options)
    : scenario_(checked(std::move(scenario))),
      options_(std::move(options)),
      journal_(options_.journalPath, options_.keepJournal) {
  realStart_ = realClock_.uptime();
  grants_ = scenario_.grants;
  captureScript_ = scenario_.capture;
  if (options_.disclaimedCopy) {
    scenario_.responsible = Responsible{};
    scenario_.responsible.kind = Responsible::Kind::self;
  }
  for (const auto& name : scenario_.chord) chordFlags_ |= modifierFlag(name).value_or(0);
  const Screen& primary = scenario_.screens.front();
  cursor_ = scenario_.cursor.value_or(primary.frame.centre());
  for (const auto& spec : scenario_.apps) addApp(spec, /*atLaunch=*/false);
  fired_.assign(scenario_.timeline.size(), false);
  key_ = keyWindow();
  journal_.write(0, "start",
                 {{"pid", JSON(getpid())},
                  {"scenario", JSON(scenario_.source)},
                  {"clock", JSON(scenario_.clock == ClockKind::virtualTime ? "virtual" : "real")}});
  settle();
}

SimDesktop::~SimDesktop() = default;

std::string SimDesktop::description() const {
  std::string text = "simulated desktop: " + scenario_.source + ", " +
                     (scenario_.clock == ClockKind::virtualTime ? "virtual" : "real") + " clock, ";
  text += options_.journalPath ? "journal " + *options_.journalPath : std::string("no journal");
  return text;
}

// ---- Clock ----

std::int64_t SimDesktop::now() const {
  if (scenario_.clock == ClockKind::virtualTime) return virtualNow_;
  return std::llround((realClock_.uptime() - realStart_) * NS_PER_SECOND);
}

double SimDesktop::seconds() const { return static_cast<double>(now()) / NS_PER_SECOND; }

double SimDesktop::uptime() {
  settle();
  return seconds();
}

void SimDesktop::sleep(double seconds) {
  // An interrupted clock lets no more time pass in a pause, virtual or real.
  if (seconds > 0 && std::isfinite(seconds) && !interrupted()) advanceBy(toNanoseconds(seconds));
  settle();
}

void SimDesktop::advanceBy(std::int64_t ns) {
  if (ns <= 0) return;
  if (scenario_.clock == ClockKind::realTime) {
    realClock_.sleep(static_cast<double>(ns) / NS_PER_SECOND);
    settle();
    return;
  }
  // Whatever falls due on the way happens at its own time, in order.
  const std::int64_t target = virtualNow_ + ns;
  for (auto due = nextDue(); due && *due <= target; due = nextDue()) {
    virtualNow_ = std::max(virtualNow_, *due);
    runDue(*due);
  }
  virtualNow_ = target;
}

void SimDesktop::settle() {
  for (auto due = nextDue(); due && *due <= now(); due = nextDue()) runDue(*due);
}

std::optional<std::int64_t> SimDesktop::nextDue() const {
  std::optional<std::int64_t> due;
  auto consider = [&due](std::int64_t t) { due = due ? std::min(*due, t) : t; };
  for (size_t i = 0; i < scenario_.timeline.size(); ++i) {
    if (!fired_[i] && scenario_.timeline[i].at) consider(toNanoseconds(*scenario_.timeline[i].at));
  }
  for (const auto& [pid, a] : apps_) {
    if (a.answerAt) consider(*a.answerAt);
  }
  return due;
}

void SimDesktop::runDue(std::int64_t t) {
  for (size_t i = 0; i < scenario_.timeline.size(); ++i) {
    if (!fired_[i] && scenario_.timeline[i].at && toNanoseconds(*scenario_.timeline[i].at) <= t) {
      runTimeline(i);
    }
  }
  std::vector<Pid> answering;
  for (const auto& [pid, a] : apps_) {
    if (a.answerAt && *a.answerAt <= t) answering.push_back(pid);
  }
  for (Pid pid : answering) {
    AppState* a = app(pid);
    if (!a) continue;
    a->answerAt.reset();
    const auto raises = std::exchange(a->pendingRaise, {});
    const auto main = std::exchange(a->pendingMain, std::nullopt);
    if (std::exchange(a->pendingActivate, false)) activate(pid);
    for (auto serial : raises) {
      if (window(serial)) raise(serial);
    }
    if (main && window(*main)) makeMain(*main);
  }
}

// ---- Model ----

SimDesktop::AppState* SimDesktop::app(Pid pid) {
  auto it = apps_.find(pid);
  return it == apps_.end() ? nullptr : &it->second;
}

const SimDesktop::AppState* SimDesktop::app(Pid pid) const {
  auto it = apps_.find(pid);
  return it == apps_.end() ? nullptr : &it->second;
}

SimDesktop::WindowState* SimDesktop::window(std::uint64_t serial) {
  auto it = windows_.find(serial);
  return it == windows_.end() ? nullptr : &it->second;
}

const SimDesktop::WindowState* SimDesktop::window(std::uint64_t serial) const {
  auto it = windows_.find(serial);
  return it == windows_.end() ? nullptr : &it->second;
}

void SimDesktop::addApp(const AppSpec& spec, bool atLaunch) {
  if (apps_.count(spec.pid)) return;
  AppState& a = apps_[spec.pid];
  a.spec = spec;
  a.spec.windows.clear();
  for (const auto& w : spec.windows) addWindow(a, w, /*inFront=*/false);
  for (auto serial : a.windows) {
    if (windows_[serial].spec.main && !windows_[serial].spec.minimized) {
      a.main = serial;
      break;
    }
  }
  if (!a.main) pickMain(a);
  if (spec.frontmost) {
    if (atLaunch) {
      activate(spec.pid);
    } else {
      front_ = spec.pid;
      std::stable_partition(zOrder_.begin(), zOrder_.end(),
                            [&](std::uint64_t s) { return windows_[s].pid == spec.pid; });
      key_ = keyWindow();
    }
  }
}

std::uint64_t SimDesktop::addWindow(AppState& a, const WindowSpec& spec, bool inFront) {
  const std::uint64_t serial = nextSerial_++;
  WindowState& w = windows_[serial];
  w.serial = serial;
  w.pid = a.spec.pid;
  w.spec = spec;
  w.mirror = spec.mirror.value_or(a.spec.mirror);
  if (!inFront) {
    a.windows.push_back(serial);
    zOrder_.push_back(serial);
    return serial;
  }
  // A new window opens on top of its app's windows, and on top of everything when the app is
  // in front.
  const auto appTop = a.windows.empty() ? zOrder_.end()
                                        : std::find(zOrder_.begin(), zOrder_.end(), a.windows.front());
  zOrder_.insert(front_ == a.spec.pid ? zOrder_.begin() : appTop, serial);
  a.windows.insert(a.windows.begin(), serial);
  return serial;
}

std::optional<std::uint64_t> SimDesktop::findWindow(Pid pid, std::string_view ref) const {
  const AppState* a = app(pid);
  if (!a) return std::nullopt;
  for (auto serial : a->windows) {
    const auto& spec = windows_.at(serial).spec;
    if (!spec.id.empty() && spec.id == ref) return serial;
  }
  for (auto serial : a->windows) {
    if (windows_.at(serial).spec.title == ref) return serial;
  }
  return std::nullopt;
}

void SimDesktop::activate(Pid pid) {
  AppState* a = app(pid);
  if (!a || front_ == pid) return;
  front_ = pid;
  // The app's windows come above every other app's, in the app's own order.
  std::vector<std::uint64_t> reordered(a->windows.begin(), a->windows.end());
  for (auto serial : zOrder_) {
    if (windows_[serial].pid != pid) reordered.push_back(serial);
  }
  zOrder_ = std::move(reordered);
  if (!a->main) pickMain(*a);
  journal_.write(seconds(), "activate",
                 {{"pid", JSON(pid)}, {"app", a->spec.name ? JSON(*a->spec.name) : JSON()}});
  keyMayHaveChanged();
}

void SimDesktop::raise(std::uint64_t serial) {
  WindowState* w = window(serial);
  if (!w) return;
  AppState& a = apps_[w->pid];
  std::erase(a.windows, serial);
  a.windows.insert(a.windows.begin(), serial);
  std::erase(zOrder_, serial);
  // Raising never lifts a window above the front app's windows unless it is one of them.
  auto at = zOrder_.begin();
  if (front_ && *front_ != w->pid) {
    at = std::find_if(zOrder_.begin(), zOrder_.end(),
                      [&](std::uint64_t s) { return windows_[s].pid != *front_; });
  }
  zOrder_.insert(at, serial);
}

void SimDesktop::makeMain(std::uint64_t serial) {
  WindowState* w = window(serial);
  if (!w) return;
  apps_[w->pid].main = serial;
  keyMayHaveChanged();
}

void SimDesktop::pickMain(AppState& a) {
  a.main.reset();
  for (auto serial : a.windows) {
    if (!windows_[serial].spec.minimized) {
      a.main = serial;
      return;
    }
  }
}

void SimDesktop::closeWindow(std::uint64_t serial) {
  WindowState* w = window(serial);
  if (!w) return;
  AppState& a = apps_[w->pid];
  std::erase(a.windows, serial);
  std::erase(a.pendingRaise, serial);
  if (a.pendingMain == serial) a.pendingMain.reset();
  if (a.chordWindow == serial) a.chordWindow.reset();
  std::erase(zOrder_, serial);
  windows_.erase(serial);
  if (a.main == serial) pickMain(a);
  keyMayHaveChanged();
}

void SimDesktop::quit(Pid pid) {
  AppState* a = app(pid);
  if (!a) return;
  const auto serials = a->windows;
  for (auto serial : serials) closeWindow(serial);
  apps_.erase(pid);
  if (front_ == pid) front_.reset();
  keyMayHaveChanged();
}

void SimDesktop::request(AppState& a, FocusRequest what, std::uint64_t serial) {
  switch (a.spec.focus.answer) {
    case FocusAnswer::immediate:
      if (what == FocusRequest::activate) activate(a.spec.pid);
      if (what == FocusRequest::raise) raise(serial);
      if (what == FocusRequest::makeMain) makeMain(serial);
      return;
    case FocusAnswer::delayed:
      // Requests made while the app is still thinking are answered together.
      if (!a.answerAt) a.answerAt = now() + toNanoseconds(a.spec.focus.delay);
      if (what == FocusRequest::activate) a.pendingActivate = true;
      if (what == FocusRequest::raise) a.pendingRaise.push_back(serial);
      if (what == FocusRequest::makeMain) a.pendingMain = serial;
      return;
    case FocusAnswer::never:
    case FocusAnswer::hung:
      return;
  }
}

std::optional<std::uint64_t> SimDesktop::keyWindow() const {
  if (!front_) return std::nullopt;
  const AppState* a = app(*front_);
  if (!a || !a->main) return std::nullopt;
  const WindowState* w = window(*a->main);
  if (!w || w->spec.minimized) return std::nullopt;
  return w->serial;
}

void SimDesktop::keyMayHaveChanged() {
  const auto key = keyWindow();
  if (key == key_) return;
  // A chord counts only when its window stays key from press to release.
  for (auto& [pid, a] : apps_) a.chordWindow.reset();
  // The mirroring app leaves mouse mode whenever its window stops being key.
  if (key_) {
    if (WindowState* w = window(*key_); w && w->mouseMode) {
      w->mouseMode = false;
      journal_.write(seconds(), "mouseMode",
                     {{"pid", JSON(w->pid)}, {"window", JSON(w->spec.title)}, {"on", JSON(false)},
                      {"why", JSON("lost key")}});
    }
  }
  key_ = key;
}

bool SimDesktop::toolbarShown(const WindowState& w) const {
  // The title bar hides in mouse mode and whenever the cursor is outside the window.
  if (!w.mirror) return true;
  return !w.mouseMode && w.spec.frame.contains(cursor_);
}

std::vector<std::uint64_t> SimDesktop::stackingOrder() const {
  std::vector<std::uint64_t> order = zOrder_;
  std::stable_sort(order.begin(), order.end(), [this](std::uint64_t a, std::uint64_t b) {
    return windows_.at(a).spec.layer > windows_.at(b).spec.layer;
  });
  return order;
}

// ---- Timeline ----

void SimDesktop::runTimeline(size_t index) {
  fired_[index] = true;
  apply(scenario_.timeline[index]);
}

void SimDesktop::apply(const TimelineAction& action) {
  using K = TimelineAction::Kind;
  bool done = true;
  WindowState* w = nullptr;
  if (!action.window.empty()) {
    if (auto serial = findWindow(action.pid, action.window)) w = window(*serial);
  }
  const bool needsWindow = action.kind == K::close || action.kind == K::resize ||
                           action.kind == K::move || action.kind == K::retitle ||
                           action.kind == K::minimize;
  AppState* a = app(action.pid);
  if ((needsWindow && !w) || (!a && action.kind != K::launch && action.kind != K::grant &&
                              action.kind != K::capture)) {
    journalAction(action, false);
    return;
  }
  switch (action.kind) {
    case K::quit:
      quit(action.pid);
      break;
    case K::close:
      closeWindow(w->serial);
      break;
    case K::resize:
      w->spec.frame.width = action.size.width;
      w->spec.frame.height = action.size.height;
      break;
    case K::move:
      w->spec.frame.x = action.position.x;
      w->spec.frame.y = action.position.y;
      break;
    case K::retitle:
      w->spec.title = action.title;
      break;
    case K::minimize:
      w->spec.minimized = true;
      if (a->main == w->serial) pickMain(*a);
      keyMayHaveChanged();
      break;
    case K::activate:
      activate(action.pid);
      break;
    case K::renameApp:
      a->spec.name = action.name;
      break;
    case K::open: {
      const auto serial = addWindow(*a, action.newWindow.value_or(WindowSpec{}), /*inFront=*/true);
      if (front_ == action.pid && !windows_[serial].spec.minimized) makeMain(serial);
      if (!a->main) pickMain(*a);
      break;
    }
    case K::launch:
      done = action.newApp && !apps_.count(action.newApp->pid);
      if (done) addApp(*action.newApp, /*atLaunch=*/true);
      break;
    case K::grant:
      if (action.accessibility) grants_.accessibility = *action.accessibility;
      if (action.screenRecording) grants_.screenRecording = *action.screenRecording;
      break;
    case K::capture:
      captureScript_ = action.capture;
      break;
    case K::focus:
      a->spec.focus = action.focus;
      break;
  }
  journalAction(action, done);
}

void SimDesktop::journalAction(const TimelineAction& action, bool done) {
  using K = TimelineAction::Kind;
  JSON::Object m{{"action", JSON(actionName(action.kind))}, {"done", JSON(done)}};
  if (action.kind == K::launch && action.newApp) m["pid"] = JSON(action.newApp->pid);
  else if (action.kind != K::grant && action.kind != K::capture) m["pid"] = JSON(action.pid);
  if (!action.window.empty()) m["window"] = JSON(action.window);
  if (action.kind == K::open && action.newWindow) m["window"] = JSON(action.newWindow->title);
  if (action.kind == K::resize) m["size"] = JSON::array({action.size.width, action.size.height});
  if (action.kind == K::move) m["position"] = JSON::array({action.position.x, action.position.y});
  if (action.kind == K::retitle) m["title"] = JSON(action.title);
  if (action.kind == K::renameApp) m["name"] = action.name ? JSON(*action.name) : JSON();
  if (action.accessibility) m["accessibility"] = JSON(*action.accessibility);
  if (action.screenRecording) m["screenRecording"] = JSON(*action.screenRecording);
  journal_.write(seconds(), "timeline", std::move(m));
}

// ---- Window server ----

std::vector<WindowInfo> SimDesktop::windowList() {
  settle();
  std::vector<WindowInfo> list;
  for (auto serial : stackingOrder()) {
    const WindowState& w = windows_.at(serial);
    list.push_back({w.spec.layer, w.pid});
  }
  return list;
}

std::optional<RunningApp> SimDesktop::runningApp(Pid pid) {
  settle();
  if (const AppState* a = app(pid)) {
    return RunningApp{pid, a->spec.name, a->spec.bundleId, a->spec.policy};
  }
  const Responsible& r = scenario_.responsible;
  if (r.kind == Responsible::Kind::other && r.pid == pid && (r.name || r.bundleId)) {
    return RunningApp{pid, r.name, r.bundleId, ActivationPolicy::regular};
  }
  return std::nullopt;
}

std::vector<Screen> SimDesktop::screens() { return scenario_.screens; }

// ---- Looking in ----

std::optional<bool> SimDesktop::mouseMode(Pid pid, std::string_view ref) const {
  auto serial = findWindow(pid, ref);
  if (!serial) return std::nullopt;
  return windows_.at(*serial).mouseMode;
}

std::optional<std::string> SimDesktop::document(Pid pid, std::string_view ref) const {
  auto serial = findWindow(pid, ref);
  if (!serial) return std::nullopt;
  return windows_.at(*serial).spec.document;
}

std::optional<Rect> SimDesktop::frame(Pid pid, std::string_view ref) const {
  auto serial = findWindow(pid, ref);
  if (!serial) return std::nullopt;
  return windows_.at(*serial).spec.frame;
}

}  // namespace corvane::sim
