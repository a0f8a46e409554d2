#pragma once
// The one way the tests start a process. Each child leads a process group of its own, so that
// whatever it starts in turn is stopped with it; every wait is bounded; and the group is killed
// on every ending of the test process: the owner's destructor, a failed assertion, exit(), a
// termination signal, and (for the child itself) the test process being killed outright.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::testing {

struct ChildOptions {
  // The child's whole environment; none: the test process's own.
  std::optional<std::map<std::string, std::string>> environment;
  // Standard input, output and error: descriptors of ours to hand over, or -1 for /dev/null.
  int stdinFd = -1, stdoutFd = -1, stderrFd = -1;
  // When set, standard output and error are appended to this file (made when missing).
  std::string outputFile;
  // Descriptors of ours the child gets at the given numbers ({ours, theirs}); every other one
  // is closed in the child, so it can never hold a test's pipe open.
  std::vector<std::pair<int, int>> passFds;
  // Where the child starts; empty: where we are.
  std::string workingDirectory;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  // Starts `argv` (argv[0] is looked up on the PATH when it has no slash). started() says
  // whether that worked; error() why not.
  explicit ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }
  // Whether it has ended and been reaped.
  bool ended() const { return status_.has_value(); }
  // Its wait status once ended.
  std::optional<int> status() const { return status_; }

  // To the process itself (its group is left alone).
  void signal(int signal) const;
  // Waits at most `seconds` for it to end; its wait status when it did.
  std::optional<int> wait(double seconds);
  // Asks the whole group to end (SIGTERM, with SIGCONT for a stopped one), waits at most
  // `graceSeconds` for the child, then kills the group; reaps the child.
  void stop(double graceSeconds = 2);
  // Kills the whole group now (SIGKILL) and reaps the child, as a crash would end it.
  void kill();

 private:
  void forget();

  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string error_;
};

// The processes a session started, found again by pid, and stopped with it (the last started
// first).
class ChildProcesses {
 public:
  ChildProcesses() = default;
  ~ChildProcesses() { stopAll(); }
  ChildProcesses(const ChildProcesses&) = delete;
  ChildProcesses& operator=(const ChildProcesses&) = delete;

  // Keeps `child`: its pid, or -1 when it did not start.
  pid_t add(ChildProcess child);
  // Waits at most `seconds` for one to end: its wait status when it did.
  std::optional<int> wait(pid_t pid, double seconds);
  // Kills one now, group and all, and forgets it.
  void kill(pid_t pid);
  void stopAll();

 private:
  std::vector<ChildProcess> children_;
};

// The test process's own environment, by name: to start from when a child needs it changed.
std::map<std::string, std::string> ourEnvironment();

// The full path of `program` on `path` (a PATH-style list; empty: ours), or empty when it is
// not there. A name with a slash is returned as it is.
std::string findProgram(const std::string& program, const std::string& path = "");

// Runs `argv` to its end within `seconds` (killed, group and all, when it takes longer): its
// standard output, when it exited 0.
std::optional<std::string> runForOutput(const std::vector<std::string>& argv, double seconds,
                                        ChildOptions options = {});

}  // namespace corvane::testing
