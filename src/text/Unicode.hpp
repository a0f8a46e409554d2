#pragma once
// Small Unicode helpers shared by the protocol layer and the key vocabulary.
// All texts are UTF-8 std::strings; the functions never throw on bad input.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The scalar when `text` is exactly one well-formed Unicode scalar; nullopt otherwise.
std::optional<char32_t> singleScalar(std::string_view text);

// True for the letter categories Lu, Ll, Lt, Lm and Lo.
bool isLetter(char32_t scalar);

// The Unicode lowercase and uppercase mappings of one scalar (simple, one-to-one).
char32_t toLower(char32_t scalar);
char32_t toUpper(char32_t scalar);

// Encodes one scalar as UTF-8.
std::string encodeScalar(char32_t scalar);

// The UTF-16 code units of `text` (surrogate pairs beyond the Basic Multilingual Plane);
// malformed bytes become U+FFFD.
std::u16string toUtf16(std::string_view text);

// The user-perceived characters (extended grapheme clusters) of `text`, in order; malformed bytes
// become U+FFFD first. A CR LF pair is one cluster.
std::vector<std::string> graphemeClusters(std::string_view text);

}  // namespace corvane::text
