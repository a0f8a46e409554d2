#pragma once
// The setup window lives in a module of its own (corvane-setup.so), so
// that the server never loads the window's toolkit. This is what the executable and the module
// agree on: the file, its one entry point and what the executable hands over.

#include <cstddef>

#include "platform/Platform.hpp"

namespace corvane {

inline constexpr const char* SETUP_MODULE_FILE = "corvane-setup.so";
// Where an installed tree keeps the module, relative to the executable's folder's parent
// (bin/corvane-mcp and lib/corvane-mcp/corvane-setup.so).
inline constexpr const char* SETUP_MODULE_INSTALL_FOLDER = "lib/corvane-mcp";
inline constexpr const char* SETUP_MODULE_ENTRY = "corvane_setup_run";

struct SetupModuleCall {
  std::size_t size;     // sizeof(SetupModuleCall) in the executable
  const char* version;  // serverVersion of the executable
  int argc;
  char** argv;
  Platform* platform;  // the process's platform, chosen by the executable
};

// Runs the window's event loop; returns the exit status. A module from another build refuses.
using SetupModuleEntry = int (*)(const SetupModuleCall* call);

}  // namespace corvane
