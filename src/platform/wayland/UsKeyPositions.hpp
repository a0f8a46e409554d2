#pragma once
// Where a US keyboard has the keys of the engine's keysyms, as evdev codes. Our keymap puts its
// starting keys there because some clients read the code, not only the keysym: browsers' key
// codes and editors that bind shortcuts by key position.

#include <cstdint>
#include <optional>

namespace corvane::wayland {

// The evdev code of the US key whose first level is `keysym`; none for other keysyms.
std::optional<std::uint32_t> usEvdevCodeOf(std::uint32_t keysym);

}  // namespace corvane::wayland
