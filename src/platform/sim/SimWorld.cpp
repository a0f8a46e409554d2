// The world's rules for time, focus and windows. Timeline changes are in SimWorldTimeline.cpp,
// what posted events do in SimWorldInput.cpp.

#include "platform/sim/SimWorld.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sim/SimModifiers.hpp"

namespace corvane::sim {
namespace {

Scenario checked(Scenario s, const SimOptions& options) {
  validateScenario(s);
  if (options.disclaimedCopy) {
    s.responsible = Responsible{};
    s.responsible.kind = Responsible::Kind::self;
  }
  return s;
}

}  // namespace

SimWorld::SimWorld(Scenario scenario, const SimOptions& options)
    : scenario_(checked(std::move(scenario), options)),
      journal_(options.journalPath, options.keepJournal),
      time_(scenario_.clock) {
  grants_ = scenario_.grants;
  captureScript_ = scenario_.capture;
  for (const auto& name : scenario_.chord) chordFlags_ |= modifierFlag(name).value_or(0);
  cursor_ = scenario_.cursor.value_or(scenario_.screens.front().frame.centre());
  for (const auto& spec : scenario_.apps) addApp(spec, /*atLaunch=*/false);
  for (const auto& action : scenario_.timeline) {
    Scheduled& s =
        timeline_.emplace_back(Scheduled{action.afterEvents, std::nullopt, action.change});
    if (action.at) s.at = toNanoseconds(*action.at);
  }
  key_ = keyWindow();
  journal_.write(0, "start",
                 {{"pid", JSON(getpid())},
                  {"scenario", JSON(scenario_.source)},
                  {"clock", JSON(time_.isVirtual() ? "virtual" : "real")}});
  settle();
}

void SimWorld::write(std::string_view op, JSON::Object members) {
  journal_.write(seconds(), op, std::move(members));
}

// ---- Time ----

void SimWorld::sleep(double seconds) {
  // An interrupted clock lets no more time pass in a pause, virtual or real.
  if (seconds > 0 && std::isfinite(seconds) && !time_.interrupted()) {
    advanceBy(toNanoseconds(seconds));
  }
  settle();
}

void SimWorld::spend(double seconds) { advanceBy(toNanoseconds(seconds)); }

void SimWorld::advanceBy(std::int64_t ns) {
  if (ns <= 0) return;
  if (!time_.isVirtual()) {
    time_.sleepReal(ns);
    settle();
    return;
  }
  // Whatever falls due on the way happens at its own time, in order.
  const std::int64_t target = time_.now() + ns;
  for (auto due = nextDue(); due && *due <= target; due = nextDue()) {
    time_.moveTo(*due);
    runDue(*due);
  }
  time_.moveTo(target);
}

void SimWorld::settle() {
  for (auto due = nextDue(); due && *due <= time_.now(); due = nextDue()) runDue(*due);
}

std::optional<std::int64_t> SimWorld::nextDue() const {
  std::optional<std::int64_t> due;
  auto consider = [&due](std::int64_t t) { due = due ? std::min(*due, t) : t; };
  for (const auto& s : timeline_) {
    if (!s.fired && s.at) consider(*s.at);
  }
  for (const auto& [pid, a] : windows_.apps()) {
    if (a.answerAt) consider(*a.answerAt);
  }
  return due;
}

void SimWorld::runDue(std::int64_t t) {
  for (auto& s : timeline_) {
    if (!s.fired && s.at && *s.at <= t) {
      s.fired = true;
      run(s.change);
    }
  }
  std::vector<Pid> answering;
  for (const auto& [pid, a] : windows_.apps()) {
    if (a.answerAt && *a.answerAt <= t) answering.push_back(pid);
  }
  for (Pid pid : answering) {
    SimApp* a = windows_.app(pid);
    if (!a) continue;
    a->answerAt.reset();
    const auto raises = std::exchange(a->pendingRaise, {});
    const auto main = std::exchange(a->pendingMain, std::nullopt);
    if (std::exchange(a->pendingActivate, false)) activate(pid);
    for (auto serial : raises) raise(serial);
    if (main) makeMain(*main);
  }
}

// ---- Apps, focus and the key window ----

void SimWorld::addApp(const AppSpec& spec, bool atLaunch) {
  SimApp* a = windows_.addApp(spec);
  if (!a) return;
  for (const auto& w : spec.windows) windows_.addWindow(*a, w, SimWindows::Placement::behind);
  for (auto serial : windows_.windowsOf(spec.pid)) {
    const SimWindow& w = *windows_.window(serial);
    if (w.spec.main && !w.spec.minimized) {
      a->main = serial;
      break;
    }
  }
  if (!a->main) pickMain(*a);
  if (!spec.frontmost) return;
  if (atLaunch) {
    activate(spec.pid);
  } else {
    // The scenario's front app was there first: no activation to journal.
    front_ = spec.pid;
    windows_.bringToFront(spec.pid);
    key_ = keyWindow();
  }
}

bool SimWorld::isMain(const SimWindow& w) const {
  const SimApp* a = windows_.app(w.pid);
  return a && a->main == w.serial;
}

std::optional<WindowSerial> SimWorld::keyWindow() const {
  if (!front_) return std::nullopt;
  const SimApp* a = windows_.app(*front_);
  if (!a || !a->main) return std::nullopt;
  const SimWindow* w = windows_.window(*a->main);
  if (!w || w->spec.minimized) return std::nullopt;
  return w->serial;
}

bool SimWorld::toolbarShown(const SimWindow& w) const {
  if (!w.mirror) return true;
  return !w.mouseMode && w.spec.frame.contains(cursor_);
}

void SimWorld::activate(Pid pid) {
  SimApp* a = windows_.app(pid);
  if (!a || front_ == pid) return;
  front_ = pid;
  windows_.bringToFront(pid);
  if (!a->main) pickMain(*a);
  write("activate", {{"pid", JSON(pid)}, {"app", a->spec.name ? JSON(*a->spec.name) : JSON()}});
  keyMayHaveChanged();
}

void SimWorld::raise(WindowSerial serial) { windows_.raise(serial, front_); }

void SimWorld::makeMain(WindowSerial serial) {
  const SimWindow* w = windows_.window(serial);
  if (!w) return;
  windows_.app(w->pid)->main = serial;
  keyMayHaveChanged();
}

void SimWorld::pickMain(SimApp& a) {
  a.main.reset();
  for (auto serial : windows_.windowsOf(a.spec.pid)) {
    if (!windows_.window(serial)->spec.minimized) {
      a.main = serial;
      return;
    }
  }
}

void SimWorld::closeWindow(WindowSerial serial) {
  const SimWindow* w = windows_.window(serial);
  if (!w) return;
  SimApp& a = *windows_.app(w->pid);
  std::erase(a.pendingRaise, serial);
  if (a.pendingMain == serial) a.pendingMain.reset();
  if (a.chordWindow == serial) a.chordWindow.reset();
  windows_.removeWindow(serial);
  if (a.main == serial) pickMain(a);
  keyMayHaveChanged();
}

void SimWorld::quit(Pid pid) {
  if (!windows_.app(pid)) return;
  for (auto serial : windows_.windowsOf(pid)) closeWindow(serial);
  windows_.removeApp(pid);
  if (front_ == pid) front_.reset();
  keyMayHaveChanged();
}

void SimWorld::requestFocus(Pid pid, FocusRequest what, WindowSerial serial) {
  SimApp* a = windows_.app(pid);
  if (!a) return;
  switch (a->spec.focus.answer) {
    case FocusAnswer::immediate:
      if (what == FocusRequest::activate) activate(pid);
      if (what == FocusRequest::raise) raise(serial);
      if (what == FocusRequest::makeMain) makeMain(serial);
      return;
    case FocusAnswer::delayed:
      // Requests made while the app is still thinking are answered together.
      if (!a->answerAt) a->answerAt = time_.now() + toNanoseconds(a->spec.focus.delay);
      if (what == FocusRequest::activate) a->pendingActivate = true;
      if (what == FocusRequest::raise) a->pendingRaise.push_back(serial);
      if (what == FocusRequest::makeMain) a->pendingMain = serial;
      return;
    case FocusAnswer::never:
    case FocusAnswer::hung:
      return;
  }
}

void SimWorld::keyMayHaveChanged() {
  const auto key = keyWindow();
  if (key == key_) return;
  // A chord counts only when its window stays key from press to release.
  for (auto& [pid, a] : windows_.apps()) a.chordWindow.reset();
  // The mirroring app leaves mouse mode whenever its window stops being key.
  if (key_) {
    if (SimWindow* w = windows_.window(*key_); w && w->mouseMode) {
      w->mouseMode = false;
      if (w->phone) w->phone->cancelPress();
      write("mouseMode", {{"pid", JSON(w->pid)}, {"window", JSON(w->spec.title)},
                          {"on", JSON(false)}, {"why", JSON("lost key")}});
    }
  }
  key_ = key;
}

// ---- Windows ----

void SimWorld::setMinimized(WindowSerial serial, bool minimized) {
  SimWindow* w = windows_.window(serial);
  if (!w) return;
  SimApp& a = *windows_.app(w->pid);
  w->spec.minimized = minimized;
  if (minimized && a.main == serial) pickMain(a);
  if (!minimized && !a.main) a.main = serial;
  keyMayHaveChanged();
}

void SimWorld::moveWindow(WindowSerial serial, Point origin) {
  if (SimWindow* w = windows_.window(serial)) {
    w->spec.frame.x = origin.x;
    w->spec.frame.y = origin.y;
  }
}

void SimWorld::resizeWindow(WindowSerial serial, Size size) {
  if (SimWindow* w = windows_.window(serial)) {
    w->spec.frame.width = size.width;
    w->spec.frame.height = size.height;
  }
}

bool SimWorld::reachApp(Pid pid, double timeout, std::string_view call, std::string_view name) {
  if (!grants_.accessibility) return false;  // the interface is closed to untrusted processes
  const SimApp* a = windows_.app(pid);
  if (!a) return false;
  if (a->spec.focus.answer != FocusAnswer::hung) return true;
  write("axTimeout", {{"pid", JSON(pid)}, {"call", JSON(call)}, {"name", JSON(name)},
                      {"cost", JSON(timeout)}});
  spend(timeout);
  return false;
}

// ---- Grants and services ----

void SimWorld::promptAccessibility() {
  grants_.accessibility = grants_.accessibility || grants_.accessibilityAfterPrompt;
  write("prompt", {{"what", JSON("accessibility")}, {"granted", JSON(grants_.accessibility)}});
}

void SimWorld::promptScreenRecording() {
  grants_.screenRecording = grants_.screenRecording || grants_.screenRecordingAfterPrompt;
  write("prompt", {{"what", JSON("screenRecording")}, {"granted", JSON(grants_.screenRecording)}});
}

void SimWorld::setPasteboard(const std::string& text) {
  pasteboard_ = text;
  write("pasteboard", {{"text", JSON(text)}});
}

}  // namespace corvane::sim
