#pragma once
// Turning key names and chords ("a", "A", "!", "pageup", "enter", "cmd+shift+t") into virtual key
// codes and canonical modifier names, with the error texts the tools return.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "keys/KeyTables.hpp"

namespace corvane {

// A key name that no table holds. Kept apart from ToolError because character typing answers it
// by sending the character as text instead of failing.
class UnknownKey : public std::runtime_error {
 public:
  explicit UnknownKey(const std::string& message)
      : std::runtime_error(message), message_(message) {}
  // Whole, NUL characters included (what() ends at the first).
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// A key code with the modifier names to hold around it.
struct ResolvedKey {
  std::uint16_t keycode = 0;
  std::vector<std::string> modifiers;

  bool operator==(const ResolvedKey&) const = default;
};

// One key: a single character is taken as it is ("A" means shift+a); a longer name is trimmed of
// blanks and case-folded. The modifiers are empty or the one name "shift". Throws UnknownKey.
ResolvedKey resolveKey(std::string_view name);

// resolveKey for tool handlers: an UnknownKey becomes a ToolError with the same message.
ResolvedKey resolveKeyOrFail(std::string_view name);

// Canonical, de-duplicated modifier names in the order of first appearance. Throws ToolError.
std::vector<std::string> normModifiers(const std::vector<std::string>& names);

// The longest chord text parseCombo reads: every modifier spelled out with the longest key
// name is under 60 characters, so anything longer is a mistake, refused before it is split.
inline constexpr std::size_t MAX_COMBO_CHARS = 256;

// One chord such as "cmd+shift+t" or "ctrl++". Throws ToolError.
ResolvedKey parseCombo(std::string_view text);

}  // namespace corvane
