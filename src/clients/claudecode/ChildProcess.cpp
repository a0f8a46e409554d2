#include "clients/claudecode/ChildProcess.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/Environment.hpp"
#include "os/SystemProcess.hpp"

namespace corvane {
namespace {

// Owns the file actions so every exit path releases them.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

std::vector<std::string> currentEnvironment() {
  std::vector<std::string> out;
  for (char** entry = environmentBlock(); *entry != nullptr; ++entry) out.emplace_back(*entry);
  return out;
}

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

  FileActions files;
  posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files.actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files.actions, pipeFds[1], STDERR_FILENO);
  // The spawner starts the tool with no signal blocked and the termination signals and SIGPIPE
  // at their defaults, so it can be stopped and notices a closed pipe whatever the server set up.
  std::vector<std::string> argv{executable};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const SpawnResult spawned =
      os::spawnProgram(executable, argv, currentEnvironment(), {}, &files.actions);
  close(pipeFds[1]);
  if (spawned.pid <= 0) {
    close(pipeFds[0]);
    throw std::system_error(spawned.error, std::generic_category(), "cannot start " + executable);
  }
  const pid_t pid = spawned.pid;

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
