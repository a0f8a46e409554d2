#pragma once
// --status, --install and --uninstall.

#include <string>
#include <vector>

namespace corvane {

// The ids of the supported AI apps, in their fixed order.
std::vector<std::string> clientIds();

// Performs the connection command named in argv (program path included); returns the exit status.
int runClientCommand(const std::vector<std::string>& argv);

}  // namespace corvane
