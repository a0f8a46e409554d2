#pragma once
// Numbers in an AI app's JSON file that a rewrite could not write back with the same value. The
// parser keeps integers in 64 bits and everything else as a double, so an integer beyond 64 bits
// would come back rounded (123456789012345678901234567890 as 1.2345678901234568e+29), and a
// number beyond a double's range cannot be read at all (1e400) or reads as zero (1e-400).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct UnkeptNumber {
  std::string text;  // as written in the file
  size_t line;       // counted from 1
};

// The first such number in `json`; nothing when every number keeps its value, and nothing when
// `json` has a syntax error (the file is then not JSON at all, whatever its numbers).
std::optional<UnkeptNumber> firstUnkeptNumber(std::string_view json);

}  // namespace corvane
