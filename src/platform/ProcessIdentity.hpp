#pragma once
// Who this process is and who answers for it: the responsible process (the one whose privacy
// grants apply), executable paths, the main bundle, and a copy spawned with responsibility
// disclaimed. Nothing here throws.

#include <optional>
#include <string>
#include <vector>

#include "os/SystemProcess.hpp"

namespace corvane {

class ProcessIdentity {
 public:
  virtual ~ProcessIdentity() = default;
  virtual Pid ownPid() = 0;
  // The process responsible for `pid`; none when the system has no responsibility lookup or it
  // names no process.
  virtual std::optional<Pid> responsiblePid(Pid pid) = 0;
  // The executable path of a process, or none.
  virtual std::optional<std::string> pidPath(Pid pid) = 0;
  // This executable's absolute path with symbolic links resolved (the first command-line
  // argument when the system cannot tell).
  virtual std::string executablePath() = 0;
  // The identifier of this executable's bundle, when it runs from one.
  virtual std::optional<std::string> mainBundleId() = 0;

  // Whether a copy can be spawned with responsibility disclaimed at all.
  virtual bool canDisclaim() = 0;
  // Starts `path` with `argv` and `environment` ("NAME=value" texts), responsible for itself,
  // inheriting the standard streams. The copy starts with no signal blocked and the default
  // action for the termination signals and SIGPIPE, whatever the caller blocks or ignores
  // (os::spawnProgram does this). The caller waits for it.
  virtual SpawnResult spawnDisclaimed(const std::string& path, const std::vector<std::string>& argv,
                                      const std::vector<std::string>& environment) = 0;
};

}  // namespace corvane
