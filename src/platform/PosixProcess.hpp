#pragma once
// Process facts every POSIX backend answers the same way.

#include <signal.h>
#include <spawn.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Pid.hpp"
#include "platform/ProcessIdentity.hpp"

namespace corvane {

// This executable's absolute path with symbolic links resolved; `argv0` unchanged when the
// system cannot tell.
std::string posixExecutablePath(const std::string& argv0);

// SIGTERM, SIGINT and SIGHUP: the signals that end the server in order, or that a waiting
// parent passes on to its copy.
sigset_t terminationSignals();

// The executable path of a running process, or none (no such process, or not ours to read).
std::optional<std::string> posixPidPath(Pid pid);

// Starts `path` with `argv` and `environment` ("NAME=value" texts) through posix_spawn. The new
// program inherits the standard streams, the working directory and every descriptor not marked
// close-on-exec; it starts with no signal blocked and the default action for SIGTERM, SIGINT,
// SIGHUP and SIGPIPE, whatever the calling thread blocks or ignores (a parent that forwards
// signals blocks them before the spawn so that none is lost). `configure` adds a backend's own
// attributes and returns 0 or an error number, which then becomes the result's error.
SpawnResult posixSpawnProgram(const std::string& path, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment,
                              const std::function<int(posix_spawnattr_t&)>& configure = {});

// TMPDIR when it names a directory, else /tmp; always ending with "/".
std::string posixTemporaryDirectory();

}  // namespace corvane
