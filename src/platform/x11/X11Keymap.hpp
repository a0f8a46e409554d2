#pragma once
// From the engine's key codes (the Mac's virtual key codes) to X keysyms, and from keysyms and
// characters to the server's key codes.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

#include "platform/x11/X11Connection.hpp"

namespace corvane::x11 {

// The keysym of a Mac virtual key code; none for codes without one here.
std::optional<KeySym> keysymOfMacKey(std::uint16_t macKeyCode);
// The keysym that types `codePoint`: Latin-1 keysyms equal the code point, the rest of Unicode
// has its own keysym range.
KeySym keysymOfCodePoint(char32_t codePoint);

// A key and whether Shift must be held for it to give the keysym.
struct KeyStroke {
  KeyCode code = 0;
  bool shifted = false;
};

class X11Keymap {
 public:
  explicit X11Keymap(X11Connection& x) : x_(x) {}

  // The key that gives `keysym` on its first or shifted level, as the keymap stands now.
  std::optional<KeyStroke> strokeFor(KeySym keysym);
  // Binds a key code nothing uses to `keysym` (remembered until restore()); none when the keymap
  // has no free code.
  std::optional<KeyCode> bindSpare(KeySym keysym);
  // Gives the spare key code back its empty mapping.
  void restore();

 private:
  std::optional<KeyCode> findSpare();

  X11Connection& x_;
  std::optional<KeyCode> spare_;
  bool spareBound_ = false;
};

}  // namespace corvane::x11
