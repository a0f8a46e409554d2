#include "ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace corvane::testing {
namespace {

// The groups alive now, for the endings that run no destructor. Read from a signal handler, so
// a plain array of atomics rather than a container.
std::array<std::atomic<pid_t>, 512> liveGroups{};

void killLiveGroups() {
  for (auto& group : liveGroups) {
    const pid_t pgid = group.load();
    if (pgid > 0) {
      ::kill(-pgid, SIGCONT);
      ::kill(-pgid, SIGKILL);
    }
  }
}

void onTerminationSignal(int signal) {
  killLiveGroups();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Installed with the first child: at exit, and on the signals that end a test run from outside
// (ctest's time-out, ^C), every group still alive is killed.
void installEndings() {
  static const bool installed = [] {
    std::atexit(killLiveGroups);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      struct sigaction action {};
      struct sigaction previous {};
      sigaction(signal, nullptr, &previous);
      if (previous.sa_handler != SIG_DFL) continue;  // someone else's handler stays
      action.sa_handler = onTerminationSignal;
      sigaction(signal, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

void remember(pid_t pgid) {
  for (auto& group : liveGroups) {
    pid_t empty = 0;
    if (group.compare_exchange_strong(empty, pgid)) return;
  }
}

void forgetGroup(pid_t pgid) {
  for (auto& group : liveGroups) {
    pid_t expected = pgid;
    if (group.compare_exchange_strong(expected, 0)) return;
  }
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// In the forked child, before exec: only async-signal-safe calls from here on.
[[noreturn]] void becomeChild(const char* program, char* const* argv, char* const* envp,
                              const ChildOptions& options, int devNull, int outputFd,
                              int reportFd) {
  const auto fail = [&] {
    const int error = errno;
    [[maybe_unused]] ssize_t ignored = ::write(reportFd, &error, sizeof error);
    _exit(127);
  };
  setpgid(0, 0);
#ifdef __linux__
  // Killed with the test process, however that ends.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // Default handling and an empty mask, whatever the test runner blocks or ignores.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  // Sources first moved above every target, so that no target overwrites a later source.
  constexpr int high = 200;
  int sources[3 + 16];
  int targets[3 + 16];
  int count = 0;
  const int out = outputFd >= 0 ? outputFd : (options.stdoutFd >= 0 ? options.stdoutFd : devNull);
  const int err = outputFd >= 0 ? outputFd : (options.stderrFd >= 0 ? options.stderrFd : devNull);
  const int in = options.stdinFd >= 0 ? options.stdinFd : devNull;
  for (const auto& [from, to] : {std::pair{in, 0}, std::pair{out, 1}, std::pair{err, 2}}) {
    sources[count] = from;
    targets[count++] = to;
  }
  for (const auto& [from, to] : options.passFds) {
    if (count == 3 + 16) break;
    sources[count] = from;
    targets[count++] = to;
  }
  for (int i = 0; i < count; ++i) {
    sources[i] = fcntl(sources[i], F_DUPFD, high);
    if (sources[i] < 0) fail();
  }
  for (int i = 0; i < count; ++i) {
    if (dup2(sources[i], targets[i]) < 0) fail();
  }
  // Everything else goes; the report pipe is close-on-exec and closes itself.
  for (int fd = 3; fd < 1024; ++fd) {
    bool keep = fd == reportFd;
    for (int i = 0; i < count; ++i) keep = keep || fd == targets[i];
    if (!keep) ::close(fd);
  }
  if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) fail();
  execve(program, argv, envp);
  fail();
  _exit(127);
}

}  // namespace

std::map<std::string, std::string> ourEnvironment() {
  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  return env;
}

std::string findProgram(const std::string& program, const std::string& path) {
  if (program.empty() || program.find('/') != std::string::npos) return program;
  std::string dirs = path;
  if (dirs.empty()) {
    const char* ours = std::getenv("PATH");
    dirs = ours ? ours : "/usr/bin:/bin";
  }
  std::istringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');) {
    const std::string candidate = dir + "/" + program;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
  installEndings();
  if (argv.empty()) {
    error_ = "nothing to start";
    return;
  }
  std::string lookIn;
  if (options.environment) {
    const auto path = options.environment->find("PATH");
    lookIn = path != options.environment->end() ? path->second : "/usr/bin:/bin";
  }
  const std::string program = findProgram(argv[0], lookIn);
  if (program.empty()) {
    error_ = argv[0] + " is not installed";
    return;
  }
  // Everything the child needs is made before the fork.
  std::vector<std::string> args = argv, envStrings;
  if (options.environment) {
    for (const auto& [name, value] : *options.environment) envStrings.push_back(name + "=" + value);
  } else {
    for (char** e = environ; e && *e; ++e) envStrings.emplace_back(*e);
  }
  std::vector<char*> argp, envp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int outputFd = options.outputFile.empty()
                           ? -1
                           : open(options.outputFile.c_str(),
                                  O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  int report[2];
  if (devNull < 0 || (!options.outputFile.empty() && outputFd < 0) || pipe2(report, O_CLOEXEC) != 0) {
    error_ = std::string("cannot prepare the child: ") + std::strerror(errno);
    for (int fd : {devNull, outputFd}) if (fd >= 0) ::close(fd);
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) becomeChild(program.c_str(), argp.data(), envp.data(), options, devNull, outputFd, report[1]);
  ::close(report[1]);
  for (int fd : {devNull, outputFd}) if (fd >= 0) ::close(fd);
  if (pid < 0) {
    ::close(report[0]);
    error_ = std::string("fork failed: ") + std::strerror(errno);
    return;
  }
  // Both sides set the group, so that it exists before either goes on.
  setpgid(pid, pid);
  remember(pid);
  pid_ = pid;
  int childError = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == sizeof childError) {
    error_ = argv[0] + " could not be started: " + std::strerror(childError);
    wait(5);
    forget();
    pid_ = -1;
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) kill();
  forget();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      status_(std::exchange(other.status_, std::nullopt)),
      error_(std::move(other.error_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0 && !status_) kill();
    forget();
    pid_ = std::exchange(other.pid_, -1);
    status_ = std::exchange(other.status_, std::nullopt);
    error_ = std::move(other.error_);
  }
  return *this;
}

void ChildProcess::forget() {
  if (pid_ > 0) forgetGroup(pid_);
}

void ChildProcess::signal(int signal) const {
  if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

std::optional<int> ChildProcess::wait(double seconds) {
  if (pid_ <= 0 || status_) return status_;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    // Seen ended but not yet reaped, its pid (and so its group's id) cannot be taken by another
    // process: whatever it started that is still in the group goes with it first.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_) {
      ::kill(-pid_, SIGKILL);
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      status_ = status;
      forget();
      return status_;
    }
    if (secondsSince(start) >= seconds) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::stop(double graceSeconds) {
  if (pid_ <= 0 || status_) return;
  ::kill(-pid_, SIGTERM);
  ::kill(-pid_, SIGCONT);  // a stopped process acts on the SIGTERM only once it runs
  if (!wait(graceSeconds)) kill();
}

void ChildProcess::kill() {
  if (pid_ <= 0 || status_) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);  // should it have left the group
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = status;
  forget();
}

pid_t ChildProcesses::add(ChildProcess child) {
  if (!child.started()) return -1;
  children_.push_back(std::move(child));
  return children_.back().pid();
}

std::optional<int> ChildProcesses::wait(pid_t pid, double seconds) {
  for (ChildProcess& child : children_) {
    if (child.pid() == pid) return child.wait(seconds);
  }
  return std::nullopt;
}

void ChildProcesses::kill(pid_t pid) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->pid() == pid) {
      it->kill();
      children_.erase(it);
      return;
    }
  }
}

void ChildProcesses::stopAll() {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) it->stop();
  children_.clear();
}

std::optional<std::string> runForOutput(const std::vector<std::string>& argv, double seconds,
                                        ChildOptions options) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  options.stdoutFd = fds[1];
  ChildProcess child(argv, options);
  ::close(fds[1]);
  if (!child.started()) {
    ::close(fds[0]);
    return std::nullopt;
  }
  const auto start = std::chrono::steady_clock::now();
  std::string out;
  for (;;) {
    const double left = seconds - secondsSince(start);
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  ::close(fds[0]);
  const auto status = child.wait(std::max(0.0, seconds - secondsSince(start)));
  if (!status) {
    child.kill();
    return std::nullopt;
  }
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
  return out;
}

}  // namespace corvane::testing
