#pragma once
// The modifier names a scenario's chord may use, with the event flag each sets.

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane::sim {

inline constexpr const char* MODIFIER_NAMES = "cmd, shift, option, ctrl or fn";

// The event flag of a modifier named cmd, shift, option, ctrl or fn; none for any other name.
std::optional<std::uint64_t> modifierFlag(std::string_view name);

// Every modifier flag, for telling modifier state from other flags.
std::uint64_t allModifierFlags();

}  // namespace corvane::sim
