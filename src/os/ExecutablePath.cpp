#include "os/ExecutablePath.hpp"

namespace corvane {
namespace {

std::string& programArgument() {
  static std::string argv0;
  return argv0;
}

}  // namespace

std::string executablePath(std::string_view argv0) {
  if (auto path = systemExecutablePath()) return *path;
  return std::string(argv0);
}

void rememberProgramArgument(std::string_view argv0) { programArgument() = argv0; }

std::string executablePath() { return executablePath(programArgument()); }

}  // namespace corvane
