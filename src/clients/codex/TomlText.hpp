#pragma once
// The two bits of TOML the Codex connection reads and writes: a value written as a basic string,
// and a value read back from the right-hand side of a `key = value` line.

#include <string>
#include <string_view>

namespace corvane {

// A TOML basic string: backslashes and double quotes escaped, control characters as escapes,
// so any path reads back unchanged.
std::string quoteTOML(std::string_view value);

// The text a `key = value` line's value stands for. A basic ("...") or literal ('...') string is
// read first, escapes decoded, and only what follows it can be a comment, so a " #" inside the
// quotes is part of the value. An unquoted value ends before the first " #".
std::string unquoteTOML(std::string_view value);

}  // namespace corvane
