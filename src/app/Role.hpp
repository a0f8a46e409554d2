#pragma once
// Which role the command line asks for. Options match whole arguments exactly, anywhere in
// argv; everything else is ignored.

#include <string>
#include <vector>

namespace corvane {

enum class EarlyRole { printVersion, printHelp, clientCommand, none };
enum class LateRole { doctor, setupWindow, server };

// The options decided before the disclaimed relaunch: version, help, connection commands.
EarlyRole chooseEarlyRole(const std::vector<std::string>& argv);
// The options decided in the process that goes on after the relaunch.
LateRole chooseLateRole(const std::vector<std::string>& argv, bool launchedAsApp);

// True when standard input is neither a terminal, a pipe, a socket nor a file, and the parent
// is the system launcher (pid 1): how a double-clicked app starts.
bool launchedAsApp();

// The decision itself, from what launchedAsApp reads: whether standard input is a terminal,
// its file type (no value when it cannot be read) and the parent's pid.
enum class StdinKind { terminal, unreadable, pipeSocketOrFile, other };
bool looksLaunchedAsApp(StdinKind stdinKind, int parentPid);

}  // namespace corvane
