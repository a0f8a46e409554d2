#include "base/ExecutablePath.hpp"

#include <cstdlib>
#include <memory>

namespace corvane {
namespace {

std::string& programArgument() {
  static std::string argv0;
  return argv0;
}

}  // namespace

std::string executablePath(std::string_view argv0) {
#if defined(__linux__)
  // Linux names the running image under /proc.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath("/proc/self/exe", nullptr),
                                                       &std::free);
  if (resolved) return std::string(resolved.get());
#endif
  return std::string(argv0);
}

void rememberProgramArgument(std::string_view argv0) { programArgument() = argv0; }

std::string executablePath() { return executablePath(programArgument()); }

}  // namespace corvane
