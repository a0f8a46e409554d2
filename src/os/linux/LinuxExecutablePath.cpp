#include <cstdlib>
#include <memory>

#include "os/ExecutablePath.hpp"

namespace corvane {

std::optional<std::string> systemExecutablePath() {
  // Linux names the running image under /proc.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath("/proc/self/exe", nullptr),
                                                       &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace corvane
