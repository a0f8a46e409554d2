#pragma once
// What typing a key code gives on a US keyboard, for the simulated apps that take text.

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::sim {

inline constexpr std::uint16_t RETURN_KEY = 36;
inline constexpr std::uint16_t DELETE_KEY = 51;

// The character of the key, shifted or not; none for keys that type nothing.
std::optional<char> characterFor(std::uint16_t keyCode, bool shift);

// Removes the last character (a whole UTF-8 sequence).
void eraseLastCharacter(std::string& text);

}  // namespace corvane::sim
