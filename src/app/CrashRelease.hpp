#pragma once
// A crash must not leave keys or buttons held on the desktop. What the server holds is on a
// record the desktop keeps for the next run (the backends write it); a crash signal starts that
// next run at once: a copy of this executable in a release-only mode, which waits for the
// crashed process to end and then releases what its record names, as any new run does first.
//
// The handler is made safe for a signal handler by preparing everything at start: the program's
// path, its argument and environment lists, an open /dev/null. In the handler it only starts the
// copy (a raw clone and execve: no fork handlers, no allocation, no lock) and then hands the
// signal back to the action it had before, so the process dies as it would have (a core dump,
// the signal as its end; under the sanitizers their report).

#include <optional>

#include "base/Environment.hpp"
#include "os/Pid.hpp"

namespace corvane {

// The process switch that makes a copy release what the crashed run `<pid>` held, and nothing
// else.
inline constexpr const char* RELEASE_AFTER_VARIABLE = "CORVANE_MCP_RELEASE_AFTER";

// Installs the handler for os::CRASH_SIGNALS, keeping the actions they had (a sanitizer's, or
// the default). The server role calls it once, after the desktop backend was made.
void prepareCrashRelease();

// The crashed run this process is to release after, when it was started as such a copy.
std::optional<Pid> crashedRunToReleaseAfter(const Environment& env);

// Waits until `pid` has ended (its descriptors closed), at most `seconds`.
void waitForEnd(Pid pid, double seconds);

}  // namespace corvane
