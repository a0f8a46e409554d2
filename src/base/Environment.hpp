#pragma once
// The process environment as a map from name to value.

#include <functional>
#include <map>
#include <string>

namespace corvane {

// Ordered, and searchable by std::string_view without a copy.
using Environment = std::map<std::string, std::string, std::less<>>;

// The process's own "NAME=value" block, as a child inherits it.
char** environmentBlock();

// The process environment now. Entries without "=" are skipped.
Environment environmentSnapshot();

}  // namespace corvane
