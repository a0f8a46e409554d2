#include "os/SystemProcess.hpp"

namespace corvane::os {

std::optional<std::string> pidPath(Pid pid) {
  // Linux names every running image under /proc.
  if (pid <= 0) return std::nullopt;
  return resolvedPath("/proc/" + std::to_string(pid) + "/exe");
}

std::string temporaryDirectory() { return temporaryDirectoryFromEnvironment(); }

}  // namespace corvane::os
