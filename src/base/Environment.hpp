#pragma once
// The process environment as a map from name to value.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Ordered, and searchable by std::string_view without a copy.
using Environment = std::map<std::string, std::string, std::less<>>;

// The process's own "NAME=value" block, as a child inherits it.
char** environmentBlock();

// The process environment now. Entries without "=" are skipped.
Environment environmentSnapshot();

// One variable's value now (present but empty counts), or none. The one way the program reads
// a variable that is not a setting (HOME, PATH, TMPDIR, DISPLAY, CORVANE_MCP_HOME).
std::optional<std::string> environmentValue(std::string_view name);

}  // namespace corvane
