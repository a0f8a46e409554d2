#include "clients/ChildProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/Environment.hpp"

namespace corvane {
namespace {

// Owns the spawn structures so every exit path releases them.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

ChildResult runCollectingOutput(const std::string& executable,
                                const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot start " + executable);
  // Close-on-exec, so that only the child's dup2 copies outlive the spawn. Set after pipe()
  // rather than atomically (pipe2 is not POSIX): no other thread of ours spawns meanwhile.
  if (fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC) != 0 || fcntl(pipeFds[1], F_SETFD, FD_CLOEXEC) != 0) {
    const int error = errno;
    close(pipeFds[0]);
    close(pipeFds[1]);
    throw std::system_error(error, std::generic_category(), "cannot start " + executable);
  }

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDERR_FILENO);
  // The server role blocks SIGTERM, SIGINT and SIGHUP and ignores SIGPIPE; the tool must not
  // inherit either, or it could neither be stopped nor notice a closed pipe.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int spawnError = posix_spawn(&pid, executable.c_str(), &setup.actions, &setup.attributes,
                                     argv.data(), environmentBlock());
  close(pipeFds[1]);
  if (spawnError != 0) {
    close(pipeFds[0]);
    throw std::system_error(spawnError, std::generic_category(), "cannot start " + executable);
  }

  ChildResult result;
  char buffer[16384];
  while (true) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) result.output.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(pipeFds[0]);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return result;
  result.exitStatus = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return result;
}

}  // namespace corvane
