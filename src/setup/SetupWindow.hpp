#pragma once

#include <string>

#include "platform/Platform.hpp"

namespace corvane {

// The setup window's module: lib/corvane-mcp/corvane-setup.so beside the executable's folder
// when that folder exists (an installed tree), else corvane-setup.so in the executable's folder.
std::string setupModulePath();

// Loads the module and runs the setup window's event loop; returns the exit status. A module
// that is missing or cannot be loaded, or anything but a regular file at its place (checked
// without blocking), is one line on standard error and status 1. The window works on `platform`.
int runSetupWindow(int argc, char** argv, Platform& platform);

}  // namespace corvane
