#pragma once
// --status, --install <client|all> and --uninstall <client>: inspect and change the connections
// to the AI apps from a terminal. Everything, error lines included, goes to standard output.

#include <optional>
#include <string>
#include <vector>

#include "clients/command/ClientModel.hpp"

namespace corvane {

// The ids of the supported AI apps, in their fixed order.
std::vector<std::string> clientIds();

// Performs the connection command named in argv (program path included); returns the exit
// status: 0 done, 1 some app failed or the copy is translocated, 2 a usage error.
int runClientCommand(const std::vector<std::string>& argv);

// The clients a target names: "all" gives the installed ones; an id gives that one client;
// anything else, or no target, gives nothing.
std::optional<std::vector<const MCPClient*>> pick(const std::optional<std::string>& target);

}  // namespace corvane
