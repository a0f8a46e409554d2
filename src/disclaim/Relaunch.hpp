#pragma once
// The relaunch that makes the server the process responsible for its own permissions.
//
// When the system holds another process (the AI app, a terminal) responsible for this one, the
// privacy grants would have to be given to that process. So the server starts a copy of itself
// with the same arguments and responsibility disclaimed, hands it the standard streams, passes
// the termination signals (os::TERMINATION_SIGNALS) on to it, and exits with its status. The copy finds
// CORVANE_MCP_DISCLAIMED in its environment and goes on in place.

#include <optional>
#include <string>
#include <vector>

#include "base/Environment.hpp"
#include "platform/ProcessIdentity.hpp"

namespace corvane {

enum class RelaunchDecision {
  stayInPlace,     // a copy already, switched off, or already responsible for itself
  cannotDisclaim,  // another process is responsible, but this system cannot disclaim it
  relaunch,
};

// The decision from the environment of the moment (CORVANE_MCP_DISCLAIMED present, with any
// value; CORVANE_MCP_NO_DISCLAIM exactly "1") and the responsibility lookup.
RelaunchDecision decideRelaunch(const Environment& env, ProcessIdentity& identity);

// The copy's environment: every variable but CORVANE_MCP_DISCLAIMED, then
// "CORVANE_MCP_DISCLAIMED=1".
std::vector<std::string> copyEnvironment(const Environment& env);

// Returns none when no relaunch takes place or the spawn failed (logged; the process goes on in
// place). Otherwise runs `program` with `argv` as the disclaimed copy, forwards termination
// signals to it from a dedicated thread, waits for it and returns the status this process must
// end with at once: the copy's exit status, or 128 + n when signal n ended it. Must run before
// any other thread is started.
std::optional<int> relaunchDisclaimedIfNeeded(const std::vector<std::string>& argv,
                                              const Environment& env, ProcessIdentity& identity,
                                              const std::string& program);

}  // namespace corvane
