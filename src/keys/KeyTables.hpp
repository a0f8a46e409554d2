#pragma once
// The constant key vocabulary: modifiers, key names with their virtual key codes (US ANSI layout),
// key-name aliases and the shifted characters. The numbers are the desktop's own virtual key codes
// and event-flag bits; the platform layer translates them where its desktop differs.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace corvane {

struct Modifier {
  std::string name;       // canonical: cmd, shift, option, ctrl or fn
  std::uint16_t keycode;  // the left-hand key
  std::uint64_t mask;     // the event-flag bit it sets on keyboard and mouse events
};

template <typename Value>
using NameTable = std::map<std::string, Value, std::less<>>;

// In the order in which the error message lists them.
extern const std::array<Modifier, 5> MODIFIERS;
extern const NameTable<Modifier> MODIFIER_BY_NAME;
// Alias -> canonical modifier name.
extern const NameTable<std::string> MODIFIER_ALIASES;

// Lower-case key name (a punctuation key is named by its character) -> virtual key code.
extern const NameTable<std::uint16_t> KEYCODES;
// Alias -> key name in KEYCODES.
extern const NameTable<std::string> ALIASES;
// Shifted character -> the character of its unshifted key.
extern const NameTable<std::string> SHIFTED;

}  // namespace corvane
