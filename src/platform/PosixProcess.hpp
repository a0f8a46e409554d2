#pragma once
// Process facts every POSIX backend answers the same way.

#include <optional>
#include <string>

#include "platform/Pid.hpp"

namespace corvane {

// This executable's absolute path with symbolic links resolved; `argv0` unchanged when the
// system cannot tell.
std::string posixExecutablePath(const std::string& argv0);

// The executable path of a running process, or none (no such process, or not ours to read).
std::optional<std::string> posixPidPath(Pid pid);

// TMPDIR when it names a directory, else /tmp; always ending with "/".
std::string posixTemporaryDirectory();

}  // namespace corvane
