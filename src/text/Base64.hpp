#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), as MCP image items carry
// their data.

#include <optional>
#include <string>
#include <string_view>

namespace corvane::text {

std::string base64Encode(std::string_view bytes);
// The bytes of a padded Base64 text; no value for a length that is not a multiple of four, a
// character outside the alphabet, misplaced padding or pad bits that are not zero.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace corvane::text
