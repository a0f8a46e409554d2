#include "setup/SetupWindow.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "app/Version.hpp"
#include "base/ExecutablePath.hpp"
#include "setup/SetupModule.hpp"

namespace corvane {

std::string setupModulePath() {
  return (std::filesystem::path(executablePath()).parent_path() / SETUP_MODULE_FILE).string();
}

int runSetupWindow(int argc, char** argv) {
  const std::string path = setupModulePath();
  // Never closed: the toolkit keeps threads and handlers until the process ends.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    std::fprintf(stderr, "corvane-mcp: cannot open the setup window: its module could not be loaded (%s)\n",
                 why ? why : path.c_str());
    return 1;
  }
  const auto entry = reinterpret_cast<SetupModuleEntry>(dlsym(module, SETUP_MODULE_ENTRY));
  if (!entry) {
    std::fprintf(stderr, "corvane-mcp: cannot open the setup window: %s is not the setup window's module\n",
                 path.c_str());
    return 1;
  }
  const SetupModuleCall call{sizeof(SetupModuleCall), serverVersion.data(), argc, argv,
                             &processPlatform()};
  return entry(&call);
}

}  // namespace corvane
