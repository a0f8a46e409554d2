#include "platform/macos/MacCapture.hpp"

#include <ApplicationServices/ApplicationServices.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/Environment.hpp"
#include "platform/CaptureArea.hpp"
#include "os/SystemProcess.hpp"
#include "platform/macos/portable/ScreencaptureCommand.hpp"

namespace corvane::macos {
namespace {

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  for (const auto& [name, value] : environmentSnapshot()) entries.push_back(name + "=" + value);
  return entries;
}

int exitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

bool MacCapture::screenCaptureGranted() { return CGPreflightScreenCaptureAccess(); }

void MacCapture::requestScreenCapture() { CGRequestScreenCaptureAccess(); }

std::string MacCapture::temporaryDirectory() { return os::temporaryDirectory(); }

// The command's PNG is sized by the engine, which decodes it only when a limit asks for it.
CaptureResult MacCapture::captureRect(const Rect& rect, const std::string& path,
                                      const CaptureLimits&) {
  const std::vector<std::string> argv = screencaptureArguments(rect, path);
  // The engine gives a rectangle the screens show, which the command captures whole; it says
  // nothing about why it failed, so the engine looks at the disk itself.
  const Rect shown = wholePoints(rect);
  // Input, output and errors are the null device: the command can never take a byte of the
  // client's requests nor write on our standard output, which carries the protocol, and what it
  // says goes nowhere. (Into a pipe nobody reads it would block, and the call with it, as soon
  // as it said more than a pipe holds.)
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const SpawnResult started = os::spawnProgram(argv.front(), argv, environmentEntries(), {},
                                               actions.get());
  if (started.error != 0) {
    throw std::system_error(started.error, std::generic_category(),
                            std::string("cannot start ") + SCREENCAPTURE_PATH);
  }
  int status = 0;
  while (waitpid(started.pid, &status, 0) < 0) {
    if (errno != EINTR) return {-1, shown, CaptureFailure::unknown, std::nullopt};
  }
  return {exitStatus(status), shown, CaptureFailure::unknown, std::nullopt};
}

}  // namespace corvane::macos
