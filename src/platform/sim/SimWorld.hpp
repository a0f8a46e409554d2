#pragma once
// The simulated desktop's world: apps, windows and their stacking, the front app and key
// window, focus answers, the cursor, mouse mode, documents, grants, the capture script, the
// timeline and the clock. Each rule of the model is defined here once; the platform adapters
// (SimAccessibility.hpp and its siblings) translate calls into these rules and never change
// the model themselves.
//
// Whatever falls due (timeline actions, delayed focus answers) happens in settle(), which the
// adapters reach only through SimEntrance, so no platform call sees a desktop behind its clock.
//
// Not thread-safe, apart from time().interrupt(), resume() and interrupted().

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Events.hpp"
#include "platform/sim/SimJournal.hpp"
#include "platform/sim/SimOptions.hpp"
#include "platform/sim/SimScenario.hpp"
#include "platform/sim/SimTime.hpp"
#include "platform/sim/SimTimeline.hpp"
#include "platform/sim/SimWindows.hpp"

namespace corvane::sim {

enum class FocusRequest { activate, raise, makeMain };

class SimWorld {
 public:
  // Throws ScenarioError for a scenario that cannot run, std::system_error when the journal
  // cannot be opened.
  SimWorld(Scenario scenario, const SimOptions& options);

  // ---- Time ----
  SimTime& time() { return time_; }
  const SimTime& time() const { return time_; }
  double seconds() const { return time_.seconds(); }
  // A pause: zero, negative, non-finite or interrupted ones let no time pass.
  void sleep(double seconds);
  // Time a call costs whatever happens (a hung app's messaging time-out).
  void spend(double seconds);

  // ---- Journal ----
  void write(std::string_view op, JSON::Object members = {});
  bool journaling() const { return journal_.active(); }
  const SimJournal& journal() const { return journal_; }

  // ---- Looking (changes nothing) ----
  const Scenario& scenario() const { return scenario_; }
  const SimWindows& windows() const { return windows_; }
  std::optional<Pid> front() const { return front_; }
  bool isMain(const SimWindow& w) const;
  // The front app's main window unless it is minimised.
  std::optional<WindowSerial> keyWindow() const;
  // A mirror window's title bar hides in mouse mode and whenever the cursor is outside it.
  bool toolbarShown(const SimWindow& w) const;
  Point cursor() const { return cursor_; }
  const Grants& grants() const { return grants_; }
  const CaptureScript& captureScript() const { return captureScript_; }
  std::int64_t postedEvents() const { return posted_; }
  std::optional<std::string> pasteboard() const { return pasteboard_; }

  // ---- Rules ----
  // Whether a call can reach the app: not without the Accessibility grant, not once it is
  // gone, and a hung app spends `timeout` seconds first (journaled as `call` on `name`).
  bool reachApp(Pid pid, double timeout, std::string_view call, std::string_view name);
  // A focus request, answered as the app's focus behaviour says.
  void requestFocus(Pid pid, FocusRequest what, WindowSerial serial = 0);
  void setMinimized(WindowSerial serial, bool minimized);
  void moveWindow(WindowSerial serial, Point origin);
  void resizeWindow(WindowSerial serial, Size size);
  void promptAccessibility();
  void promptScreenRecording();
  // Events of the kinds the scenario refuses cannot be created.
  bool refuses(const Event& event) const;
  // A posted event, already journaled, acts on the desktop and counts towards the timeline.
  void deliver(std::optional<Pid> to, const Event& event);
  void warpCursor(Point point);
  void setPasteboard(const std::string& text);
  // Makes a scripted change now, as the timeline would.
  void apply(const Change& change);

 private:
  friend class SimEntrance;  // settling is theirs to start, and the world's own pauses

  struct Scheduled {
    std::optional<std::int64_t> afterEvents{};
    std::optional<std::int64_t> at{};  // nanoseconds
    Change change;
    bool fired = false;
  };

  void settle();  // runs whatever is due by now
  void addApp(const AppSpec& spec, bool atLaunch);
  void advanceBy(std::int64_t ns);
  std::optional<std::int64_t> nextDue() const;
  void runDue(std::int64_t t);
  void run(const Change& change);
  bool runOn(const Change& change, SimApp* app, SimWindow* window);
  void activate(Pid pid);
  void raise(WindowSerial serial);
  void makeMain(WindowSerial serial);
  void pickMain(SimApp& app);
  void closeWindow(WindowSerial serial);
  void quit(Pid pid);
  void keyMayHaveChanged();
  // Input (SimWorldInput.cpp).
  void trackChord(SimApp& app, const Event& event);
  void typeInto(SimApp& app, const Event& event);
  // The phone of a mirror window (SimWorldPhone.cpp).
  SimWindow* keyPhone();
  void touchPhone(std::optional<Pid> to, const Event& event);
  void phoneKeys(SimApp& app, const Event& event);
  void writePhoneApp(const SimWindow& w, std::string_view app, std::string_view why);

  Scenario scenario_;  // what does not change: screens, chord, responsible, faults
  SimJournal journal_;
  SimTime time_;
  SimWindows windows_;
  std::optional<Pid> front_{};
  std::optional<WindowSerial> key_{};  // the key window as last seen
  Point cursor_{};
  Grants grants_{};
  CaptureScript captureScript_{};
  std::uint64_t chordFlags_ = 0;
  std::vector<Scheduled> timeline_{};
  std::int64_t posted_ = 0;
  std::optional<std::string> pasteboard_{};
};

// The adapters' only way into the world: entering settles it first.
class SimEntrance {
 public:
  explicit SimEntrance(SimWorld& world) : world_(world) {}
  SimWorld& enter() {
    world_.settle();
    return world_;
  }

 private:
  SimWorld& world_;
};

}  // namespace corvane::sim
