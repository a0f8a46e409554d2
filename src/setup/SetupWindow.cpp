#include "setup/SetupWindow.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/Version.hpp"
#include "os/ExecutablePath.hpp"
#include "base/FileKind.hpp"
#include "setup/SetupModule.hpp"

namespace corvane {

std::string setupModulePath() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(executablePath()).parent_path();
  // An installed tree keeps the module out of bin/; a build folder (and the macOS bundle's
  // Contents/MacOS) has it beside the executable. The folder decides, not the file, so that a
  // missing module in an installed tree is reported where it belongs.
  const fs::path installed = folder.parent_path() / SETUP_MODULE_INSTALL_FOLDER;
  std::error_code error;
  const bool isInstalled = fs::is_directory(installed, error);
  return ((isInstalled ? installed : folder) / SETUP_MODULE_FILE).string();
}

namespace {

void cannotLoad(const std::string& why) {
  std::fprintf(stderr,
               "corvane-mcp: cannot open the setup window: its module could not be loaded (%s)\n",
               why.c_str());
}

// Why the module at `path` cannot be loaded, judged before the loader opens it: the loader's
// open waits for a writer when a FIFO is there, and --setup would hang. Empty when it is a
// regular file.
std::string notLoadable(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return path + ": " + std::strerror(errno);
  struct stat st {};
  const int statted = fstat(fd, &st);
  const int error = errno;
  close(fd);
  if (statted != 0) return path + ": " + std::strerror(error);
  if (!S_ISREG(st.st_mode))
    return path + " is " + fileKindOf(st.st_mode) + ", not a regular file";
  return {};
}

}  // namespace

int runSetupWindow(int argc, char** argv, Platform& platform) {
  const std::string path = setupModulePath();
  if (const std::string why = notLoadable(path); !why.empty()) {
    cannotLoad(why);
    return 1;
  }
  // Never closed: the toolkit keeps threads and handlers until the process ends.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    cannotLoad(why ? why : path);
    return 1;
  }
  const auto entry = reinterpret_cast<SetupModuleEntry>(dlsym(module, SETUP_MODULE_ENTRY));
  if (!entry) {
    std::fprintf(stderr, "corvane-mcp: cannot open the setup window: %s is not the setup window's module\n",
                 path.c_str());
    return 1;
  }
  const SetupModuleCall call{sizeof(SetupModuleCall), serverVersion.data(), argc, argv,
                             &platform};
  return entry(&call);
}

}  // namespace corvane
