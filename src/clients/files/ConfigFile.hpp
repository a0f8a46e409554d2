#pragma once
// Reading and rewriting an AI app's configuration file. These files often hold other servers'
// secrets and the commands may run as root, so only a regular file (or none yet) is ever read or
// replaced: a FIFO, a device or a socket at the path or at the end of its links is refused
// before it is opened in a way that could block or touch it. A rewrite keeps the file's
// permission bits, never exposes the new text under looser bits, and replaces the file
// atomically and durably: after a crash the old file or the new one is there, never a torn one.
// A configuration path that is a symbolic link (dotfile managers) is written through to its
// target and stays a link.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// No AI app writes a configuration this large; anything bigger is refused before it is read.
inline constexpr size_t MAX_CONFIG_BYTES = 16 * 1024 * 1024;
// Nor nests its values this deep (real ones use a handful of levels); parsers and writers
// recurse once per level, so a deeper file is refused before it is parsed.
inline constexpr size_t MAX_CONFIG_NESTING = 256;

// True when something is at `path` (following symbolic links). A path that cannot be looked at
// for any reason but absence counts as present, so the read that follows reports the reason.
bool pathExists(const std::string& path);

// The file's bytes, or nothing when no file is there (a link to nothing counts as none).
// Throws InstallError for what is not a regular file (naming the path and what is there) and
// for a file larger than `maxBytes`; std::system_error naming the path when it cannot be read.
std::optional<std::string> readConfigFile(const std::string& path,
                                          size_t maxBytes = MAX_CONFIG_BYTES);

// The last component of a path, the name the user knows the file by.
std::string fileNameOf(std::string_view path);

// Where the backup of `path` goes: the same path with ".corvane-mcp-backup" appended.
std::string backupPathOf(std::string_view path);

// The file that a write to `path` replaces: `path` itself, or the end of its chain of symbolic
// links (which may not exist yet). Throws InstallError when something other than a regular file
// is there, std::system_error when the links cannot be followed.
std::string writeTarget(const std::string& path);

// Replaces `path` with `text` provided it still holds `expected` (nothing: no file) just before
// the replacement; returns false, with the file untouched, when it does not. Creates the
// missing folders and first refreshes the backup with `expected`. A new file is readable by its
// owner only. Throws InstallError or std::system_error; on failure the old file is untouched
// and no temporary file is left behind.
bool replaceIfUnchanged(const std::string& path, std::string_view text,
                        const std::optional<std::string>& expected);

}  // namespace corvane
