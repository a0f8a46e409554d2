#include "disclaim/Relaunch.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/Log.hpp"
#include "os/SystemProcess.hpp"

namespace corvane {
namespace {

constexpr const char* DISCLAIMED_VARIABLE = "CORVANE_MCP_DISCLAIMED";
constexpr const char* NO_DISCLAIM_VARIABLE = "CORVANE_MCP_NO_DISCLAIM";

// Waits for the copy to end and returns the status this process exits with. The copy is left
// unreaped (WNOWAIT): as long as it stays a zombie its pid cannot be reused, so a signal the
// forwarder sends late can never reach an unrelated process.
int waitForCopy(pid_t copy) {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(copy), &info, WEXITED | WNOWAIT) != 0) {
    if (errno == EINTR) continue;
    log(std::string("lost track of the disclaimed copy (") + std::strerror(errno) + ")");
    return 1;
  }
  if (info.si_code == CLD_EXITED) return info.si_status & 0xff;
  return 128 + info.si_status;  // CLD_KILLED, CLD_DUMPED
}

}  // namespace

RelaunchDecision decideRelaunch(const Environment& env, ProcessIdentity& identity) {
  if (env.find(DISCLAIMED_VARIABLE) != env.end()) return RelaunchDecision::stayInPlace;
  if (const auto it = env.find(NO_DISCLAIM_VARIABLE); it != env.end() && it->second == "1") {
    return RelaunchDecision::stayInPlace;
  }
  const Pid self = identity.ownPid();
  const std::optional<Pid> responsible = identity.responsiblePid(self);
  if (!responsible || *responsible <= 0 || *responsible == self) return RelaunchDecision::stayInPlace;
  if (!identity.canDisclaim()) return RelaunchDecision::cannotDisclaim;
  return RelaunchDecision::relaunch;
}

std::vector<std::string> copyEnvironment(const Environment& env) {
  std::vector<std::string> out;
  out.reserve(env.size() + 1);
  for (const auto& [name, value] : env) {
    if (name != DISCLAIMED_VARIABLE) out.push_back(name + "=" + value);
  }
  out.push_back(std::string(DISCLAIMED_VARIABLE) + "=1");
  return out;
}

std::optional<int> relaunchDisclaimedIfNeeded(const std::vector<std::string>& argv,
                                              const Environment& env, ProcessIdentity& identity,
                                              const std::string& program) {
  switch (decideRelaunch(env, identity)) {
    case RelaunchDecision::stayInPlace:
      return std::nullopt;
    case RelaunchDecision::cannotDisclaim:
      log("cannot disclaim responsibility on this macOS; permissions apply to the launching app");
      return std::nullopt;
    case RelaunchDecision::relaunch:
      break;
  }

  // Blocked from before the spawn, so a signal that arrives while the forwarder starts waits
  // for it instead of ending this process and orphaning the copy. The copy itself starts with
  // nothing blocked (ProcessIdentity::spawnDisclaimed).
  const sigset_t forwarded = os::terminationSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &forwarded, &previous);
  // A launcher that ignores SIGCHLD would have the copy reaped behind our back, and its status
  // lost; the copy starts with the default again too.
  struct sigaction previousChild {};
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(SIGCHLD, &defaultAction, &previousChild);

  const SpawnResult spawned = identity.spawnDisclaimed(program, argv, copyEnvironment(env));
  if (spawned.pid <= 0) {
    sigaction(SIGCHLD, &previousChild, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    log(std::string("disclaimed relaunch failed (") + std::strerror(spawned.error) +
        "); continuing in-process");
    return std::nullopt;
  }

  // From here on this process only forwards and waits; it never touches the streams.
  signal(SIGPIPE, SIG_IGN);
  const pid_t copy = spawned.pid;
  std::thread([copy, forwarded] {
    for (;;) {
      int received = 0;
      if (sigwait(&forwarded, &received) == 0) kill(copy, received);
    }
  }).detach();

  return waitForCopy(copy);
}

}  // namespace corvane
