#pragma once
// A simulated desktop's starting state and scripted changes: plain values, built in C++ by
// tests or read from a scenario file (SimScenarioFile.hpp). docs/simulated-desktop.md describes
// the file format member by member; the defaults here are the file's defaults.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Geometry.hpp"
#include "os/Pid.hpp"
#include "platform/WindowServer.hpp"
#include "platform/sim/SimColour.hpp"

namespace corvane::sim {

// A scenario that cannot be used; the message names the member and the problem.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ClockKind { virtualTime, realTime };

// How an app answers a request to come to the front (frontmost, raise, main window).
enum class FocusAnswer { immediate, delayed, never, hung };
struct FocusBehaviour {
  FocusAnswer answer = FocusAnswer::immediate;
  double delay = 0;  // seconds, for `delayed`
};

// An app icon on a mirror window's phone home screen.
struct PhoneIcon {
  std::string name;
  Rgb colour{};
};

// The phone's own pointer gain for small steps (see SimPhone.hpp).
inline constexpr double DEFAULT_POINTER_GAIN = 1.6;
// More would not fit the home screen's grid in any useful way.
inline constexpr size_t MAX_PHONE_ICONS = 24;

// A child element's role; none when the role cannot be read.
using ChildRole = std::optional<std::string>;

struct WindowSpec {
  std::string id{};  // how timeline actions name the window; empty: by its title
  std::string title{};
  Rect frame{0, 0, 800, 600};
  std::int64_t layer = 0;
  bool minimized = false;
  bool main = false;                 // the app's main window (default: its first unminimised one)
  std::optional<bool> mirror{};        // a mirror window; default: the app's `mirror`
  std::vector<ChildRole> children{"AXToolbar", "AXGroup"};
  std::vector<std::string> unreadable{};   // attributes whose reads fail
  std::vector<std::string> undecodable{};  // attributes that read as a value of the wrong kind
  std::optional<std::string> document{};   // an editor window: typed text goes here
  // Mirror windows only: the phone's home screen icons (none: the default set) and pointer gain.
  std::optional<std::vector<PhoneIcon>> icons{};
  double pointerGain = DEFAULT_POINTER_GAIN;
};

struct AppSpec {
  Pid pid = 0;
  std::optional<std::string> name{};
  std::optional<std::string> bundleId{};
  std::optional<std::string> path{};  // executable path, for pidPath
  ActivationPolicy policy = ActivationPolicy::regular;
  bool frontmost = false;
  FocusBehaviour focus{};
  bool mirror = false;  // behaves like the phone-mirroring app (mouse mode)
  std::deque<WindowSpec> windows{};

  // Appends a window; the reference stays valid while windows are only appended.
  WindowSpec& addWindow(std::string title, Rect frame);
};

struct Grants {
  bool accessibility = true;
  bool screenRecording = true;
  bool accessibilityAfterPrompt = false;    // what the grant becomes when prompted
  bool screenRecordingAfterPrompt = false;
};

// The process macOS would hold responsible for this one.
struct Responsible {
  enum class Kind { none, self, other };
  Kind kind = Kind::none;  // none: no responsibility lookup on this system
  Pid pid = 0;             // for `other`
  std::optional<std::string> name{};
  std::optional<std::string> bundleId{};
  std::optional<std::string> path{};
};

// What the next screen captures produce.
struct CaptureScript {
  // diskFull: the command fails as on a disk with no room left, leaving no file.
  enum class Outcome { image, exitStatus, noFile, emptyFile, notPng, cannotStart, diskFull };
  Outcome outcome = Outcome::image;
  int status = 1;  // for `exitStatus`
};

// What happens when the app spawns its disclaimed copy.
enum class DisclaimMode { spawn, missing, fail };

struct TimelineAction {
  enum class Kind {
    quit,       // pid: the app quits, its windows go
    close,      // pid, window: the window closes
    resize,     // pid, window, size
    move,       // pid, window, position
    retitle,    // pid, window, title
    minimize,   // pid, window
    activate,   // pid: the app takes the front, whatever its focus answer
    renameApp,  // pid, name
    open,       // pid, newWindow: a window opens
    launch,     // newApp: an app starts
    grant,      // accessibility and/or screenRecording change
    capture,    // capture: later captures follow this script
    focus,      // pid, focus: the app answers focus requests this way from now on
  };
  // When: after this many posted events in all, or at this virtual time (seconds).
  std::optional<std::int64_t> afterEvents{};
  std::optional<double> at{};

  Kind kind = Kind::quit;
  Pid pid = 0;
  std::string window{};  // a window's id, else its title
  Size size{};
  Point position{};
  std::string title{};
  std::optional<std::string> name{};
  std::optional<WindowSpec> newWindow{};
  std::optional<AppSpec> newApp{};
  std::optional<bool> accessibility{};
  std::optional<bool> screenRecording{};
  CaptureScript capture{};
  FocusBehaviour focus{};
};

struct Scenario {
  std::string source = "a scenario built in code";  // for the log: a file path, "built-in demo"
  ClockKind clock = ClockKind::virtualTime;
  Grants grants{};
  Responsible responsible{};
  std::optional<std::string> mainBundleId{};
  std::vector<Screen> screens{{{0, 0, 1512, 982}, 2}};
  std::optional<Point> cursor{};  // default: the centre of the first screen
  std::vector<std::string> chord{"ctrl", "option"};  // the mirroring app's activation chord
  std::deque<AppSpec> apps{};
  std::vector<TimelineAction> timeline{};
  CaptureScript capture{};
  std::vector<std::string> refuseEvents{};  // "keyboard", "mouse", "scroll": cannot be created
  DisclaimMode disclaim = DisclaimMode::spawn;
  double messagingTimeout = 6.0;  // seconds, until the program sets its own per element

  // Appends an app; the reference stays valid while apps are only appended.
  AppSpec& addApp(Pid pid, std::string name, std::string bundleId);
};

// Throws ScenarioError when the scenario cannot be run: two apps with one pid, two frontmost
// apps, no screen, an unknown chord modifier, a timeline action naming nothing, and so on.
void validateScenario(const Scenario& scenario);

// The desktop of the demo: the mirroring app's phone window and settings window, and a text
// editor.
Scenario demoScenario();

}  // namespace corvane::sim
