#pragma once
// Process services of the operating system, the same for every desktop backend on it and for the
// connection commands. Spawning and the signal set are POSIX (SystemProcess.cpp); the rest has
// one implementation per operating system (linux/LinuxProcess.cpp, macos/MacProcess.cpp).

#include <signal.h>
#include <spawn.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os/Pid.hpp"

namespace corvane {

struct SpawnResult {
  Pid pid = -1;   // the child's pid when it started
  int error = 0;  // errno when it did not
};

}  // namespace corvane

namespace corvane::os {

// Every signal whose default action ends the process and that another process sends (SIGTERM,
// SIGINT and SIGHUP, and SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU and
// SIGXFSZ): none of them may end the server with a key or a button held, so each ends it in
// order, and a waiting parent passes each on to its copy.
inline constexpr int TERMINATION_SIGNALS[] = {SIGTERM, SIGINT,    SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                              SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};
sigset_t terminationSignals();

// The signals of a fault in the process itself (or sent as if it were one): their default action
// ends the process at once, with a core dump where that is enabled.
inline constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// `path` made absolute with every symbolic link resolved; none when it does not exist.
std::optional<std::string> resolvedPath(const std::string& path);

// The executable path of a running process, or none (no such process, or not ours to read).
std::optional<std::string> pidPath(Pid pid);

// Starts `path` with `argv` and `environment` ("NAME=value" texts) through posix_spawn. The new
// program inherits the standard streams, the working directory and every descriptor not marked
// close-on-exec; it starts with no signal blocked and the default action for the termination
// signals and SIGPIPE, whatever the calling thread blocks or ignores (a parent that forwards
// signals blocks them before the spawn so that none is lost). `configure` adds a backend's own
// attributes and returns 0 or an error number, which then becomes the result's error;
// `fileActions`, when given, rearrange the child's descriptors.
SpawnResult spawnProgram(const std::string& path, const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         const std::function<int(posix_spawnattr_t&)>& configure = {},
                         const posix_spawn_file_actions_t* fileActions = nullptr);

// The per-user directory for temporary files, always ending with "/". Linux: TMPDIR when it
// names a directory, else /tmp. macOS: the user's private temporary directory, or the same as
// Linux when the system names none.
std::string temporaryDirectory();

// Lets freed blocks of up to 64 MB stay with the process. Each capture allocates and frees
// several buffers of a few megabytes; by default glibc gives such blocks back to the system at
// once, and the next capture then faults every page in again, which cost ten times the capture's
// own work. The server's memory stays at its largest capture's. Does nothing elsewhere.
void keepLargeBlocks();

// TMPDIR when it names a directory, else /tmp; always ending with "/".
std::string temporaryDirectoryFromEnvironment();

}  // namespace corvane::os
