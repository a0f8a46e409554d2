#pragma once
// The relaunch that makes the server the process responsible for its own permissions.

#include <string>
#include <vector>

namespace corvane {

// Returns when no relaunch takes place; otherwise runs a disclaimed copy with the same
// arguments, forwards termination signals to it and exits with its status.
void relaunchDisclaimedIfNeeded(const std::vector<std::string>& argv);

}  // namespace corvane
