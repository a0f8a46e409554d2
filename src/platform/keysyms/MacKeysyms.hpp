#pragma once
// From the engine's key codes (the Mac's virtual key codes) and characters to keysyms, the key
// names X11 and XKB share.

#include <cstdint>
#include <optional>

namespace corvane {

// The keysym of a Mac virtual key code; none for codes without one here.
std::optional<std::uint32_t> keysymOfMacKey(std::uint16_t macKeyCode);
// The keysym that types `codePoint`: Latin-1 keysyms equal the code point, the rest of Unicode
// has its own keysym range.
std::uint32_t keysymOfCodePoint(char32_t codePoint);

}  // namespace corvane
