#pragma once
// Small Unicode helpers shared by the protocol layer and the key vocabulary.
// All texts are UTF-8 std::strings; the functions never throw on bad input.

#include <string>
#include <string_view>

namespace corvane::text {

// Replaces every byte that is not part of a well-formed UTF-8 sequence with U+FFFD.
std::string repairUtf8(std::string_view bytes);

// True when `bytes` is well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// Strips white space and line breaks (ASCII and Unicode) from both ends.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

// Strips blanks and tabs (Unicode space separators and U+0009) from both ends; line breaks stay.
std::string_view trimBlanks(std::string_view text);

// The Unicode lowercase mapping of every scalar; invalid bytes pass through repaired.
std::string toLower(std::string_view text);

// Canonical composition (NFC), used to compare texts the way users see them.
std::string normalizeNfc(std::string_view text);

}  // namespace corvane::text
