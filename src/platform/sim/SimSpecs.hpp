#pragma once
// Apps and windows as a scenario describes them, how an app answers focus requests and what
// screen captures produce: plain values that a scenario starts with and that timeline actions
// bring in later (SimScenario.hpp, SimTimeline.hpp).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.hpp"
#include "os/Pid.hpp"
#include "platform/WindowServer.hpp"
#include "platform/sim/SimColour.hpp"

namespace corvane::sim {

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

// What the next screen captures produce.
struct CaptureScript {
  // diskFull: the command fails as on a disk with no room left, leaving no file.
  enum class Outcome { image, exitStatus, noFile, emptyFile, notPng, cannotStart, diskFull };
  Outcome outcome = Outcome::image;
  int status = 1;  // for `exitStatus`
};

}  // namespace corvane::sim
