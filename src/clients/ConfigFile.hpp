#pragma once
// Reading and rewriting an AI app's configuration file. These files often hold other servers'
// secrets, so a rewrite keeps the file's permission bits, never exposes the new text under
// looser bits, and replaces the file atomically and durably: after a crash the old file or the
// new one is there, never a torn one. A configuration path that is a symbolic link (dotfile
// managers) is written through to its target and stays a link.

#include <string>
#include <string_view>

namespace corvane {

// True when something is at `path` (following symbolic links). A path that cannot be looked at
// for any reason but absence counts as present, so the read that follows reports the reason.
bool pathExists(const std::string& path);

// The whole file; throws std::system_error naming the path when it cannot be read.
std::string readFileBytes(const std::string& path);

// The last component of a path, the name the user knows the file by.
std::string fileNameOf(std::string_view path);

// Where the backup of `path` goes: the same path with ".corvane-mcp-backup" appended.
std::string backupPathOf(std::string_view path);

// Replaces the backup of `path` with a copy of its current content and permission bits. Does
// nothing when `path` does not exist; never fails (a missing backup must not stop the change).
void backup(const std::string& path);

// Creates the directories up to `path`, backs it up, and replaces it with `text`. A new file is
// readable by its owner only. Throws std::system_error; on failure the old file is untouched.
void writeAtomically(std::string_view text, const std::string& path);

}  // namespace corvane
