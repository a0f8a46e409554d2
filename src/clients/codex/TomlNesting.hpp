#pragma once
// A guard for TOML texts from other programs. The parser limits how deep arrays and inline
// tables nest, but not how many parts a dotted key or a table header has, and every part is one
// more nested table that is later freed (and compared) recursively: `a.a.a...= 1` with a million
// parts would crash. This scan measures the real depth before the parser runs.

#include <cstddef>
#include <string_view>

namespace corvane {

// True when some value in `text` sits more than `limit` tables and arrays below the top: the
// parts of its table header, of its dotted key and of the arrays and inline tables around it,
// added up. Exact for valid TOML; for other text it stops at the first error the parser would
// report, never reading past the end.
bool tomlNestedDeeperThan(std::string_view text, size_t limit);

}  // namespace corvane
