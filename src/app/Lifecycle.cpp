#include "app/Lifecycle.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "base/Version.hpp"
#include "keys/Config.hpp"
#include "base/Log.hpp"
#include "platform/Platform.hpp"
#include "os/SystemProcess.hpp"

namespace corvane {
namespace {

// What shutdown works on, set once by runServerRole before any signal is taken.
const ServerRole* runningRole = nullptr;

[[noreturn]] void shutdown(MCPServer& server, int status) {
  // The first caller ends the process; a second one (the main thread finding the loop stopped
  // by the signal thread) waits for that, as every signal is blocked in every thread.
  static std::atomic<bool> started{false};
  if (started.exchange(true)) {
    for (;;) ::pause();
  }
  // No line starts from here on, and the pauses of a running call end at once, so the call
  // stops early, lets go of what it pressed and is answered before the lock comes free.
  Platform& platform = runningRole->platform;
  Clock& clock = platform.clock();
  server.beginShutdown();
  clock.interrupt();
  std::unique_lock<std::mutex> held = server.stop();
  held.release();  // never given back: the process ends while holding it
  clock.resume();  // the restore step paces its own events
  if (runningRole->restore) runningRole->restore();
  // Whatever is still down stays down on a desktop after we are gone.
  platform.events().releaseEverything();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

// Ignores SIGPIPE and hands the termination signals to a dedicated thread that shuts down; they
// are blocked in every thread by then (blockTerminationSignals).
void installShutdownSignals(MCPServer& server) {
  signal(SIGPIPE, SIG_IGN);
  // Blocked signals no longer end the process; the waiting thread picks them up instead.
  blockTerminationSignals();
  const sigset_t set = os::terminationSignals();
  std::thread([&server, set] {
    int received = 0;
    while (sigwait(&set, &received) != 0) {
    }
    shutdown(server, 0);
  }).detach();
}

}  // namespace

void blockTerminationSignals() {
  const sigset_t set = os::terminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void unblockTerminationSignals() {
  const sigset_t set = os::terminationSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void runServerRole(const ServerRole& role) {
  runningRole = &role;
  MCPServer& server = role.server;
  installShutdownSignals(server);
  log("starting v" + std::string(serverVersion) + "; default_app='" + role.settings.defaultApp +
      "' activate=" + (role.settings.activate ? "True" : "False") +
      " responsible=" + role.responsible);
  for (const std::string& line : role.settings.refused) log(line);
  switch (server.run()) {
    case MCPServer::StopReason::inputEnded: log("stdin closed; exiting"); break;
    case MCPServer::StopReason::outputClosed: log("stdout closed; exiting"); break;
    case MCPServer::StopReason::shuttingDown: break;  // the signal thread is ending the process
  }
  shutdown(server, 0);
}

}  // namespace corvane
