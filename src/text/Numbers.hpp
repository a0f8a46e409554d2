#pragma once

#include <optional>
#include <string_view>

namespace corvane::text {

// Reads the whole text as a double the way strtod does in the C locale (whatever locale the
// process runs in). No value when the text is empty, starts with white space or has anything
// left over.
std::optional<double> parseDoubleC(std::string_view text);

// The process id that `name` carries after `prefix` ("prefix4242"): digits only, 1 to 2^31 - 1.
// None for any other name.
std::optional<unsigned long> pidAfterPrefix(std::string_view name, std::string_view prefix);

}  // namespace corvane::text
