#pragma once
// Timeline actions as the world runs them. Tests and scenario files build the plain record
// TimelineAction (SimScenario.hpp); toChange() turns it, in one place, into a Change whose
// `what` is one variant alternative per action. Every alternative says what it names and its
// journal name, and the world applies it with std::visit over an overload set, so an action
// added here without its effect or its journal members does not compile.

#include <optional>
#include <string>
#include <variant>

#include "json/Json.hpp"
#include "platform/sim/SimScenario.hpp"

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
  Size size;
};
struct Move {
  static constexpr const char* NAME = "move";
  static constexpr Names NAMES = Names::window;
  Point position;
};
struct Retitle {
  static constexpr const char* NAME = "retitle";
  static constexpr Names NAMES = Names::window;
  std::string title;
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
  std::optional<std::string> name;
};
struct Open {
  static constexpr const char* NAME = "open";
  static constexpr Names NAMES = Names::app;
  std::optional<WindowSpec> window;
};
struct Launch {
  static constexpr const char* NAME = "launch";
  static constexpr Names NAMES = Names::nothing;
  std::optional<AppSpec> app;
};
struct Grant {
  static constexpr const char* NAME = "grant";
  static constexpr Names NAMES = Names::nothing;
  std::optional<bool> accessibility;
  std::optional<bool> screenRecording;
};
struct SetCapture {
  static constexpr const char* NAME = "capture";
  static constexpr Names NAMES = Names::nothing;
  CaptureScript capture;
};
struct SetFocus {
  static constexpr const char* NAME = "focus";
  static constexpr Names NAMES = Names::app;
  FocusBehaviour focus;
};
}  // namespace change

using ChangeKind = std::variant<change::Quit, change::Close, change::Resize, change::Move,
                                change::Retitle, change::Minimize, change::Activate,
                                change::RenameApp, change::Open, change::Launch, change::Grant,
                                change::SetCapture, change::SetFocus>;

struct Change {
  Pid pid = 0;           // the app it names
  std::string window{};  // the window it names, by id or title
  ChangeKind what;
};

Change toChange(const TimelineAction& action);

// The one definition of what an action names; the file reader, the scenario check and the
// world all ask here.
Names namesOf(const ChangeKind& what);
Names namesOf(TimelineAction::Kind kind);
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
