#pragma once
// From keysyms and characters to the server's key codes.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/keysyms/MacKeysyms.hpp"
#include "platform/x11/X11Connection.hpp"
#include "platform/x11/X11KeyboardLayout.hpp"

namespace corvane::x11 {

// A key and whether Shift must be held for it to give the keysym.
struct KeyStroke {
  KeyCode code = 0;
  bool shifted = false;
};

// The root window property that records the key codes lent and not yet given back, so that a
// run that could not give them back (killed) is cleaned up after by the next one. CARDINAL,
// format 32, triples of (lender's pid, key code, keysym lent); several servers on one display
// share it.
inline constexpr const char* LENT_RECORD = "_CORVANE_MCP_LENT_KEYCODES";

class X11Keymap {
 public:
  // Gives back the key codes that lenders no longer connected to the server left on the record,
  // where they still give what was lent.
  explicit X11Keymap(X11Connection& x);

  // The key that gives `keysym` on its first or shifted level, as the keymap stands now.
  std::optional<KeyStroke> strokeFor(KeySym keysym);
  // Lends a key code nothing uses to `keysym` until giveBackLentKeys(); none when the keymap has
  // no free code. Taking a code is one step for every server on the display (the X server is
  // grabbed meanwhile), so two never lend the same code. Several codes are lent in turn: a client looks the keymap up only when it
  // handles the key press, which may be after later characters were typed, so a code is given
  // back only when its turn comes again or giveBackLentKeys() is called.
  std::optional<KeyCode> bindSpare(KeySym keysym);
  // Gives every lent key code back its empty mapping and takes it off the record.
  void giveBackLentKeys();
  bool lending() const { return !lent_.empty(); }
  // The layout and group in use, followed as the server changes them.
  X11KeyboardLayout& layout() { return layout_; }
  // After a new connection: the old server's keymap and loans mean nothing any more.
  void forget();

 private:
  void giveBackAbandoned();
  std::vector<KeyCode> findSpares();
  // The symbols of `code` in the keymap as it stands; empty when it has none to give.
  std::span<const KeySym> symbolsOf(KeyCode code);
  bool isFree(KeyCode code);
  // Whether `code` gives `keysym` on some level now.
  bool gives(KeyCode code, KeySym keysym);
  // The server's keymap, fetched again only after a change (ours, or a MappingNotify).
  bool loadMap();
  void setMapping(KeyCode code, KeySym keysym);
  // Whether `code` has no symbols on the server now (not as last read).
  bool freeOnServer(KeyCode code);
  // Takes our pairs off the record, leaving other lenders' pairs.
  void dropOwnRecord();

  X11Connection& x_;
  X11KeyboardLayout layout_;
  std::optional<std::vector<KeyCode>> spares_;
  std::vector<std::pair<KeyCode, KeySym>> lent_;
  std::size_t next_ = 0;
  std::vector<KeySym> map_;
  int minCode_ = 0;
  int perCode_ = 0;
};

}  // namespace corvane::x11
