#pragma once
// What Linux tells about a process by its pid, for the desktop backends that learn pids from the
// display server.

#include <optional>
#include <string>
#include <vector>

#include "os/Pid.hpp"

namespace corvane::os {

// Whether a process with this pid runs (it may have no window); one that has ended and waits to
// be collected by its parent does not.
bool processRuns(Pid pid);
// The process's short name (/proc/<pid>/comm); none when it is gone or has none.
std::optional<std::string> processName(Pid pid);

// The processes of this user whose short name or executable's file name is `name`, ignoring
// case.
std::vector<Pid> ownProcessesNamed(const std::string& name);

}  // namespace corvane::os
