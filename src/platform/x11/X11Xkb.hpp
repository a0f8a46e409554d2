#pragma once
// The keyboard layout as XKB has it: every key's symbols by group and level, the modifiers that
// choose a level, and the keys that hold those modifiers. Finding the key (and modifiers) for a
// character, or the key an application reads as a shortcut's letter, is plain lookup here; the
// reading from a server is X11KeyboardLayout's.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::x11 {

struct XkbKeyType {
  unsigned mask = 0;                            // the modifiers the type looks at
  std::vector<std::pair<unsigned, int>> levels;  // modifiers (within mask) -> level; others: 0
};

// What a group number beyond a key's groups becomes (XKB's out-of-range group action).
enum class GroupRange { wrap, clamp, redirect };

struct XkbKey {
  KeyCode code = 0;
  std::string name;                        // XKB's name of its place: "AB01" is US z
  std::vector<int> types;                  // the key type of each group
  std::vector<std::vector<KeySym>> syms;   // per group, per level
  GroupRange range = GroupRange::wrap;
  int redirect = 0;
  unsigned modmap = 0;                     // the real modifiers the key sets when held
};

struct XkbLayout {
  std::vector<XkbKeyType> types;
  std::vector<XkbKey> keys;
  // Keys we may hold to reach a level: Shift and the level-3 and level-5 shifts, by the
  // modifier each sets. Never Control, Alt or Super, which make a key press a shortcut.
  std::vector<std::pair<unsigned, KeyCode>> levelShifts;
};

// The state that picks symbols: the effective group, the locked and latched modifiers.
struct XkbState {
  int group = 0;
  unsigned lockedMods = 0;
};

// A key and the modifiers to hold while it is pressed.
struct LevelStroke {
  KeyCode code = 0;
  unsigned mods = 0;
};

// The group of `key` that `group` selects; none when the key has no symbols.
std::optional<int> effectiveGroup(const XkbKey& key, int group);
// The level `mods` select on a key of `type`.
int levelOf(const XkbKeyType& type, unsigned mods);
// The symbol `key` gives in `group` with `mods` in effect.
KeySym symbolOf(const XkbLayout& layout, const XkbKey& key, int group, unsigned mods);

// Whether two keysyms stand for the same character (Cyrillic_ya and U+044F do) or are equal.
bool sameSymbol(KeySym a, KeySym b);

// The key and level shifts that give `keysym` in the state's group, fewest modifiers first; none
// when the group has no key for it.
std::optional<LevelStroke> strokeFor(const XkbLayout& layout, KeySym keysym, const XkbState& state);

// The key an application reads as `keysym` in a shortcut, as toolkits match shortcuts: the key
// giving it on the first levels of the current group, else of another group, else the key at
// its US place (so ctrl+z on a layout with no Latin letters presses the key where US has z).
std::optional<KeyCode> shortcutKeyFor(const XkbLayout& layout, KeySym keysym, int group);

// The keysym a US keyboard gives with Shift on the key whose first level is `keysym`; none when
// Shift gives nothing else there (not a character key).
std::optional<KeySym> usShifted(KeySym keysym);

}  // namespace corvane::x11
