#include "disclaim/ExecutablePath.hpp"

#include "platform/PosixProcess.hpp"

namespace corvane {
namespace {

std::string& programArgument() {
  static std::string argv0;
  return argv0;
}

}  // namespace

void rememberProgramArgument(std::string_view argv0) { programArgument() = argv0; }

// The connection commands run before any platform backend is chosen, so this reads the
// running image directly rather than through the process's platform.
std::string executablePath() { return posixExecutablePath(programArgument()); }

}  // namespace corvane
