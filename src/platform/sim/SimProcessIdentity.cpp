// The scenario's responsible process and main bundle, and a disclaimed spawn that really
// starts the copy.

#include <unistd.h>

#include <cerrno>

#include "os/ExecutablePath.hpp"
#include "os/SystemProcess.hpp"
#include "platform/sim/SimAdapters.hpp"

namespace corvane::sim {

Pid SimProcessIdentity::ownPid() { return getpid(); }

std::optional<Pid> SimProcessIdentity::responsiblePid(Pid pid) {
  const SimWorld& world = world_.enter();
  if (pid != getpid()) {
    // Other processes answer for themselves.
    if (world.windows().app(pid)) return pid;
    return std::nullopt;
  }
  const Responsible& r = world.scenario().responsible;
  switch (r.kind) {
    case Responsible::Kind::none:
      return std::nullopt;
    case Responsible::Kind::self:
      return pid;
    case Responsible::Kind::other:
      return r.pid;
  }
  return std::nullopt;
}

std::optional<std::string> SimProcessIdentity::pidPath(Pid pid) {
  if (pid == getpid()) return executablePath();
  const SimWorld& world = world_.enter();
  if (const SimApp* a = world.windows().app(pid)) return a->spec.path;
  const Responsible& r = world.scenario().responsible;
  if (r.kind == Responsible::Kind::other && r.pid == pid) return r.path;
  return std::nullopt;
}

std::string SimProcessIdentity::executablePath() { return corvane::executablePath(argv0_); }

std::optional<std::string> SimProcessIdentity::mainBundleId() {
  return world_.enter().scenario().mainBundleId;
}

bool SimProcessIdentity::canDisclaim() {
  return world_.enter().scenario().disclaim != DisclaimMode::missing;
}

SpawnResult SimProcessIdentity::spawnDisclaimed(const std::string& path,
                                                const std::vector<std::string>& argv,
                                                const std::vector<std::string>& environment) {
  SimWorld& world = world_.enter();
  JSON::Array args;
  for (const auto& a : argv) args.emplace_back(a);
  JSON::Object line{{"path", JSON(path)}, {"args", JSON(std::move(args))}};
  SpawnResult result;
  const DisclaimMode mode = world.scenario().disclaim;
  if (mode == DisclaimMode::missing) {
    result.error = ENOSYS;
  } else if (mode == DisclaimMode::fail) {
    result.error = EACCES;
  } else {
    // A real process, so the copy's whole start-up runs; the variable tells its simulated
    // desktop that it now answers for itself.
    std::vector<std::string> env = environment;
    env.push_back(std::string(SIM_DISCLAIMED_VARIABLE) + "=1");
    result = os::spawnProgram(path, argv, env);
  }
  if (result.pid > 0) line["pid"] = JSON(result.pid);
  else line["error"] = JSON(result.error);
  world.write("spawn", std::move(line));
  return result;
}

}  // namespace corvane::sim
