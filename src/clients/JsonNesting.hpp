#pragma once
// A guard for JSON texts from other programs: the reader, the value and the writer all recurse
// once per level, so a hostile file nested thousands deep must be turned away before parsing.

#include <cstddef>
#include <string_view>

namespace corvane {

// True when arrays and objects (outside strings) are nested more than `limit` deep anywhere in
// `text`. Looks only at brackets and strings, so it also answers for text that is not JSON.
bool jsonNestedDeeperThan(std::string_view text, size_t limit);

}  // namespace corvane
