#pragma once
// A simulated desktop's starting state and scripted changes: plain values, built in C++ by
// tests or read from a scenario file (SimScenarioFile.hpp). docs/simulated-desktop.md describes
// the file format member by member; the defaults here are the file's defaults.

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Geometry.hpp"
#include "os/Pid.hpp"
#include "platform/WindowServer.hpp"
#include "platform/sim/SimSpecs.hpp"
#include "platform/sim/SimTimeline.hpp"

namespace corvane::sim {

// A scenario that cannot be used; the message names the member and the problem.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ClockKind { virtualTime, realTime };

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

// What happens when the app spawns its disclaimed copy.
enum class DisclaimMode { spawn, missing, fail };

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
  // "keyboard", "text" (keyboard events with text), "mouse", "scroll": cannot be created
  std::vector<std::string> refuseEvents{};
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
