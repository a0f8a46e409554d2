#pragma once

#include <optional>
#include <string_view>

namespace corvane::text {

// Reads the whole text as a double the way strtod does in the C locale (whatever locale the
// process runs in). No value when the text is empty, starts with white space or has anything
// left over.
std::optional<double> parseDoubleC(std::string_view text);

}  // namespace corvane::text
