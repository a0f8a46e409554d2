#pragma once
// The server's keyboard layout and group, read through XKB and followed while we run: a layout
// set anew (setxkbmap), a keymap changed, a group switched are each reported by the server, and
// the next lookup reads what changed.

#include <memory>
#include <optional>

#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11Xkb.hpp"

namespace corvane::x11 {

class X11KeyboardLayout {
 public:
  explicit X11KeyboardLayout(X11Connection& x) : x_(x) {}

  // The layout as the server has it now; none when the server has no XKB or did not answer. A
  // snapshot: later changes read a new one and leave this one as it was.
  std::shared_ptr<const XkbLayout> layout();
  // The group and locked modifiers now.
  XkbState state();
  // Whether the keymap changed since the last call (the core keymap's readers read it again).
  bool takeMapChange();
  // After a new connection: nothing read from the old one holds.
  void forget();

 private:
  // Asks for the reports once per connection, then reads those that came.
  void follow();

  X11Connection& x_;
  bool following_ = false;
  int eventType_ = -1;
  std::shared_ptr<const XkbLayout> layout_;
  std::optional<XkbState> state_;
  bool mapChanged_ = false;
};

}  // namespace corvane::x11
