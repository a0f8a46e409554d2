#include "app/CrashRelease.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "os/ExecutablePath.hpp"
#include "os/SystemProcess.hpp"

extern char** environ;

namespace corvane {
namespace {

// Everything the handler uses, made at start and never changed or freed afterwards.
struct Prepared {
  std::string path;
  std::vector<std::string> environment;
  std::vector<char*> envp;
  char* argv[2] = {nullptr, nullptr};
  int devNull = -1;
  struct sigaction previous[NSIG] = {};
};
Prepared* prepared = nullptr;
std::atomic<bool> releaserStarted{false};

// Starts the release-only copy. Only calls that are safe in a signal handler: no fork handlers
// run (a crash inside malloc holds its lock, which glibc's fork takes), nothing is allocated.
void startReleaser() {
#ifdef __linux__
  const long child = syscall(SYS_clone, SIGCHLD, 0, nullptr, nullptr, 0);
#else
  const pid_t child = fork();
#endif
  if (child != 0) return;
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The client's pipes stay the client's: the copy writes only its log line to standard error.
  if (prepared->devNull >= 0) {
    dup2(prepared->devNull, STDIN_FILENO);
    dup2(prepared->devNull, STDOUT_FILENO);
  }
  execve(prepared->path.c_str(), prepared->argv, prepared->envp.data());
  _exit(127);
}

bool isFault(int signal, const siginfo_t* info) {
  // A fault by the process itself comes again when the handler returns; a sent one does not.
  const bool faultSignal = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
  return faultSignal && info && info->si_code > 0;
}

void onCrash(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (prepared && !releaserStarted.exchange(true)) startReleaser();
  if (prepared) sigaction(signal, &prepared->previous[signal], nullptr);
  // Blocked until the handler returns, then taken by the action it had before.
  if (!isFault(signal, info)) raise(signal);
  errno = savedErrno;
}

// A stack that overflowed has no room for the handler: it runs on a stack of its own, unless a
// sanitizer gave the thread one already.
void ensureAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  constexpr std::size_t SIZE = 64 * 1024;
  void* memory = mmap(nullptr, SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = SIZE;
  sigaltstack(&stack, nullptr);
}

}  // namespace

void prepareCrashRelease() {
  if (prepared) return;
  auto* p = new Prepared;  // kept for the life of the process
#ifdef __linux__
  // The running image itself, even when its file was replaced since.
  p->path = "/proc/self/exe";
#else
  p->path = executablePath();
#endif
  const std::string name = RELEASE_AFTER_VARIABLE;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    if (!entry.starts_with(name + "=")) p->environment.push_back(entry);
  }
  p->environment.push_back(name + "=" + std::to_string(getpid()));
  for (std::string& entry : p->environment) p->envp.push_back(entry.data());
  p->envp.push_back(nullptr);
  static std::string program = executablePath();
  p->argv[0] = program.data();
  p->devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  prepared = p;
  ensureAlternateStack();
  for (const int signal : os::CRASH_SIGNALS) {
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &p->previous[signal]);
  }
}

std::optional<Pid> crashedRunToReleaseAfter(const Environment& env) {
  const auto it = env.find(RELEASE_AFTER_VARIABLE);
  if (it == env.end()) return std::nullopt;
  const std::string& text = it->second;
  Pid pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

void waitForEnd(Pid pid, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
#ifdef SYS_pidfd_open
  // Readable once the process has ended, zombie or not.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd ended{fd, POLLIN, 0};
    const auto left = [&] {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      return static_cast<int>(std::max<long long>(0, ms.count()));
    };
    while (poll(&ended, 1, left()) < 0 && errno == EINTR) {
    }
    close(fd);
    return;
  }
  if (errno == ESRCH) return;
#endif
  // Our parent, which the copy outlives: it has ended once the copy was handed to another.
  while (getppid() == pid && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace corvane
