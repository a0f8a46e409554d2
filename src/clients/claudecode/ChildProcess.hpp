#pragma once
// Runs an AI app's command-line tool and collects what it says.

#include <string>
#include <vector>

namespace corvane {

struct ChildResult {
  int exitStatus = -1;  // the exit status, or 128 + n when signal n ended the child
  std::string output;   // standard output and standard error, interleaved as written
};

// Starts `executable` with `arguments` (each one argv element; no shell), the environment and
// working directory of this process, standard input from the null device, and standard output
// and error into one pipe that is read while the child runs, so no amount of output can stall
// it. It starts through os::spawnProgram: no signal blocked, and the termination signals and
// SIGPIPE at their defaults, whatever this process has set up for itself. Blocks until the child has ended; there is no time-out.
// Throws std::system_error when the child cannot be started.
ChildResult runCollectingOutput(const std::string& executable,
                                const std::vector<std::string>& arguments);

}  // namespace corvane
