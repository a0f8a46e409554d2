#pragma once
// Splitting text into Unicode scalars, the unit in which the typing tools count and send text.

#include <string>
#include <string_view>
#include <vector>

namespace corvane::text {

// The scalars of `text` in order, each as its own UTF-8 text. A malformed byte becomes one
// U+FFFD, so nothing is dropped and the count matches what a reader of the repaired text sees.
std::vector<std::string> scalarsOf(std::string_view text);

// How many items scalarsOf would return, without building them: the size check that comes
// before the work.
size_t scalarCount(std::string_view text);

}  // namespace corvane::text
