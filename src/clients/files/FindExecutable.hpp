#pragma once
// Finding an AI app's command-line tool. AI apps install their tools in a few well-known places
// that a GUI-launched process's PATH does not contain, so those are searched before PATH.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The full path of an executable file called `name`, or nothing. Always nothing while
// CORVANE_MCP_HOME is set, so a scratch home never drives the user's real tools.
std::optional<std::string> findExecutable(std::string_view name);

// The directories searched, in order: the home's .local/bin, .claude/local and .npm-global/bin,
// /opt/homebrew/bin, /usr/local/bin, /usr/bin, then each non-empty element of `pathVariable`
// (null when PATH is unset).
std::vector<std::string> executableSearchDirectories(std::string_view home,
                                                     const char* pathVariable);

// The non-empty elements of a PATH value, in order (none when `pathVariable` is null).
std::vector<std::string> pathDirectories(const char* pathVariable);

// The first `directory/name` that is a regular file the current user may execute.
std::optional<std::string> findExecutableIn(std::string_view name,
                                            const std::vector<std::string>& directories);

}  // namespace corvane
