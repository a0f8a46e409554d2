#pragma once
// The home directory that every AI-app configuration path is resolved against. CORVANE_MCP_HOME
// replaces it (tests, trying the program out on a scratch directory); while that override is
// present no AI app's command-line tool is looked up or run.

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace Home {
// CORVANE_MCP_HOME when present (an empty value counts), else the user's home directory.
// Read afresh from the environment on every call.
std::string path();
// True exactly when CORVANE_MCP_HOME is present.
bool isOverridden();
// The folder an AI app's own variable (CODEX_HOME, CLAUDE_CONFIG_DIR) moves its configuration
// to: the variable's value when it is set and non-empty, and the home is not overridden (a
// scratch home must never lead to the user's real files). Nothing otherwise.
std::optional<std::string> appDirectory(const char* variable);
// The user's configuration folder on Linux, where Electron apps keep their files:
// XDG_CONFIG_HOME when it is an absolute path, else .config under the home. The XDG Base
// Directory rules say a relative (or empty) value is to be ignored; a scratch home ignores the
// variable too, so that it never leads to the user's real files.
std::string configDirectory();
}  // namespace Home

// Joins two path parts with one "/" between them; the second part alone when the first is empty
// (so an empty home makes configuration paths relative to the current directory).
std::string joinPath(std::string_view first, std::string_view second);

}  // namespace corvane
