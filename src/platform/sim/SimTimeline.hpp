#pragma once
// Timeline actions: one struct per action, joined in the ChangeKind variant. Each struct says
// its name in scenario files and the journal, and what it names; the scenario file reader,
// the journal and the world each handle the variant with std::visit over an overload set, so
// an action added to the variant without its reading, its journal members or its effect does
// not compile.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "json/Json.hpp"
#include "platform/Geometry.hpp"
#include "os/Pid.hpp"
#include "platform/sim/SimSpecs.hpp"

namespace corvane::sim {

// What must still exist for an action to do anything: nothing, its app, or its app's window.
enum class Names { nothing, app, window };

namespace change {
struct Quit {
  static constexpr const char* NAME = "quit";
  static constexpr Names NAMES = Names::app;
};
struct Close {
  static constexpr const char* NAME = "close";
  static constexpr Names NAMES = Names::window;
};
struct Resize {
  static constexpr const char* NAME = "resize";
  static constexpr Names NAMES = Names::window;
  Size size{};
};
struct Move {
  static constexpr const char* NAME = "move";
  static constexpr Names NAMES = Names::window;
  Point position{};
};
struct Retitle {
  static constexpr const char* NAME = "retitle";
  static constexpr Names NAMES = Names::window;
  std::string title{};
};
struct Minimize {
  static constexpr const char* NAME = "minimize";
  static constexpr Names NAMES = Names::window;
};
struct Activate {
  static constexpr const char* NAME = "activate";
  static constexpr Names NAMES = Names::app;
};
struct RenameApp {
  static constexpr const char* NAME = "renameApp";
  static constexpr Names NAMES = Names::app;
  std::optional<std::string> name{};
};
struct Open {
  static constexpr const char* NAME = "open";
  static constexpr Names NAMES = Names::app;
  std::optional<WindowSpec> window{};
};
struct Launch {
  static constexpr const char* NAME = "launch";
  static constexpr Names NAMES = Names::nothing;
  std::optional<AppSpec> app{};
};
struct Grant {
  static constexpr const char* NAME = "grant";
  static constexpr Names NAMES = Names::nothing;
  std::optional<bool> accessibility{};
  std::optional<bool> screenRecording{};
};
struct SetCapture {
  static constexpr const char* NAME = "capture";
  static constexpr Names NAMES = Names::nothing;
  CaptureScript capture{};
};
struct SetFocus {
  static constexpr const char* NAME = "focus";
  static constexpr Names NAMES = Names::app;
  FocusBehaviour focus{};
};
}  // namespace change

// Scenario files list the action names in this order when one is unknown.
using ChangeKind = std::variant<change::Quit, change::Close, change::Resize, change::Move,
                                change::Retitle, change::Minimize, change::Activate,
                                change::RenameApp, change::Open, change::Launch, change::Grant,
                                change::SetCapture, change::SetFocus>;

// A change to the desktop, made when its time comes or at once (SimWorld::apply).
struct Change {
  Pid pid = 0;           // the app it names
  std::string window{};  // the window it names, by id or title
  ChangeKind what{};     // quit unless told otherwise
};

// A change in a scenario's timeline: it happens after this many posted events in all, or at
// this virtual time (seconds); a scenario gives exactly one of the two.
struct TimelineAction {
  std::optional<std::int64_t> afterEvents{};
  std::optional<double> at{};
  Change change{};
};

// The one definition of what an action names; the file reader, the scenario check and the
// world all ask here.
Names namesOf(const ChangeKind& what);
// The action's name in scenario files and the journal.
const char* changeName(const ChangeKind& what);

// The journal's `timeline` line for the change, but for `done`.
JSON::Object describeChange(const Change& change);

template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace corvane::sim
