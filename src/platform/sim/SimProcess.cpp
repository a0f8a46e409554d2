// The simulated desktop's process identity and desktop services: the scenario's responsible
// process and main bundle, a disclaimed spawn that really starts the copy, the pasteboard and
// URL opening.

#include <unistd.h>

#include <cerrno>

#include "base/ExecutablePath.hpp"
#include "platform/SystemProcess.hpp"
#include "platform/sim/SimDesktop.hpp"


namespace corvane::sim {

Pid SimDesktop::ownPid() { return getpid(); }

std::optional<Pid> SimDesktop::responsiblePid(Pid pid) {
  if (pid != getpid()) {
    // Other processes answer for themselves.
    if (app(pid)) return pid;
    return std::nullopt;
  }
  switch (scenario_.responsible.kind) {
    case Responsible::Kind::none:
      return std::nullopt;
    case Responsible::Kind::self:
      return pid;
    case Responsible::Kind::other:
      return scenario_.responsible.pid;
  }
  return std::nullopt;
}

std::optional<std::string> SimDesktop::pidPath(Pid pid) {
  if (pid == getpid()) return executablePath();
  if (const AppState* a = app(pid)) return a->spec.path;
  if (scenario_.responsible.kind == Responsible::Kind::other && scenario_.responsible.pid == pid) {
    return scenario_.responsible.path;
  }
  return std::nullopt;
}

std::string SimDesktop::executablePath() { return corvane::executablePath(options_.argv0); }

std::optional<std::string> SimDesktop::mainBundleId() { return scenario_.mainBundleId; }

bool SimDesktop::canDisclaim() { return scenario_.disclaim != DisclaimMode::missing; }

SpawnResult SimDesktop::spawnDisclaimed(const std::string& path, const std::vector<std::string>& argv,
                                        const std::vector<std::string>& environment) {
  settle();
  JSON::Array args;
  for (const auto& a : argv) args.emplace_back(a);
  JSON::Object line{{"path", JSON(path)}, {"args", JSON(std::move(args))}};
  SpawnResult result;
  if (scenario_.disclaim == DisclaimMode::missing) {
    result.error = ENOSYS;
  } else if (scenario_.disclaim == DisclaimMode::fail) {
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
  journal_.write(seconds(), "spawn", std::move(line));
  return result;
}

bool SimDesktop::setPasteboardText(const std::string& text) {
  settle();
  pasteboard_ = text;
  journal_.write(seconds(), "pasteboard", {{"text", JSON(text)}});
  return true;
}

bool SimDesktop::openURL(const std::string& url) {
  settle();
  journal_.write(seconds(), "openURL", {{"url", JSON(url)}});
  return true;
}

}  // namespace corvane::sim
