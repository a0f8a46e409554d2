#include "os/linux/ProcFs.hpp"

#include <signal.h>

#include <cerrno>
#include <fstream>

namespace corvane::os {

bool processRuns(Pid pid) {
  if (pid <= 0) return false;
  // EPERM: it runs, it is just not ours to signal.
  return kill(pid, 0) == 0 || errno == EPERM;
}

std::optional<std::string> processName(Pid pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!in || !std::getline(in, name) || name.empty()) return std::nullopt;
  return name;
}

}  // namespace corvane::os
