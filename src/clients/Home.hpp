#pragma once
// The home directory that every AI-app configuration path is resolved against. CORVANE_MCP_HOME
// replaces it (tests, trying the program out on a scratch directory); while that override is
// present no AI app's command-line tool is looked up or run.

#include <string>
#include <string_view>

namespace corvane {

namespace Home {
// CORVANE_MCP_HOME when present (an empty value counts), else the user's home directory.
// Read afresh from the environment on every call.
std::string path();
// True exactly when CORVANE_MCP_HOME is present.
bool isOverridden();
}  // namespace Home

// Joins two path parts with one "/" between them; the second part alone when the first is empty
// (so an empty home makes configuration paths relative to the current directory).
std::string joinPath(std::string_view first, std::string_view second);

}  // namespace corvane
