#pragma once
// Bringing a window to the front and waiting until its app confirms it, the warning a tool
// appends when it did not, and the guard that keeps input for the system-wide stream away from
// windows that are not in front.

#include <string>
#include <string_view>

#include "engine/EngineContext.hpp"
#include "engine/WindowTable.hpp"

namespace corvane {

class Focuser {
 public:
  Focuser(const EngineContext& context, const WindowTable& windows)
      : context_(context), windows_(windows) {}

  // Brings the window forward and waits for its app to confirm; true when it did.
  bool focus(const WindowEntry& entry) const;
  // The time-out focusing waits for, in seconds: the setting, or none when it is not finite.
  Seconds focusTimeout() const;
  // The warning a tool appends when the last focusing was not confirmed; empty otherwise.
  std::string focusNote(const WindowEntry& entry) const;
  // Before input goes to the system-wide stream: the app must be frontmost (it is focused once
  // when not), then the pointer is put on the window's centre. `what` names the input in the
  // refusal.
  void prepareGlobal(const WindowEntry& entry, std::string_view what) const;

 private:
  void requestFocus(const Element& app, const Element& window) const;

  const EngineContext& context_;
  const WindowTable& windows_;
};

}  // namespace corvane
