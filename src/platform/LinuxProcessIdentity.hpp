#pragma once
// Who this process is on Linux, for the desktop backends there: every process answers for
// itself (no responsible process, no bundle, nothing to disclaim), and paths come from /proc.

#include <unistd.h>

#include <cerrno>

#include "os/ExecutablePath.hpp"
#include "os/SystemProcess.hpp"
#include "platform/ProcessIdentity.hpp"

namespace corvane {

class LinuxProcessIdentity : public ProcessIdentity {
 public:
  Pid ownPid() override { return getpid(); }
  std::optional<Pid> responsiblePid(Pid pid) override { return pid; }
  std::optional<std::string> pidPath(Pid pid) override { return os::pidPath(pid); }
  std::string executablePath() override { return corvane::executablePath(); }
  std::optional<std::string> mainBundleId() override { return std::nullopt; }
  bool canDisclaim() override { return false; }
  SpawnResult spawnDisclaimed(const std::string&, const std::vector<std::string>&,
                              const std::vector<std::string>&) override {
    return {.pid = -1, .error = ENOSYS};
  }
};

}  // namespace corvane
