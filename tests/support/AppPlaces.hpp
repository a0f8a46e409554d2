#pragma once
// Where the JSON-configured apps keep their files on the system the tests are built for,
// relative to the home directory: what the tests expect, written out independently of the
// program's own table.

namespace corvane::testing {

#ifdef __APPLE__
inline constexpr const char* CLAUDE_DESKTOP_FOLDER = "Library/Application Support/Claude";
inline constexpr const char* CLAUDE_DESKTOP_CONFIG =
    "Library/Application Support/Claude/claude_desktop_config.json";
inline constexpr const char* VSCODE_FOLDER = "Library/Application Support/Code";
inline constexpr const char* VSCODE_CONFIG = "Library/Application Support/Code/User/mcp.json";
#else
inline constexpr const char* CLAUDE_DESKTOP_FOLDER = ".config/Claude";
inline constexpr const char* CLAUDE_DESKTOP_CONFIG = ".config/Claude/claude_desktop_config.json";
inline constexpr const char* VSCODE_FOLDER = ".config/Code";
inline constexpr const char* VSCODE_CONFIG = ".config/Code/User/mcp.json";
#endif
inline constexpr const char* CURSOR_CONFIG = ".cursor/mcp.json";
inline constexpr const char* WINDSURF_CONFIG = ".codeium/windsurf/mcp_config.json";

}  // namespace corvane::testing
