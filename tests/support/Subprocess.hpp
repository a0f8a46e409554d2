#pragma once
// Runs the built executable as an AI app would: over pipes, with a chosen environment, and
// with signals sent to it. Every wait is bounded so a hung child fails the test instead of
// hanging it.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.hpp"

namespace corvane::testing {

// Path of the executable under test (CORVANE_MCP_BIN, set by CTest).
std::string binaryPath();

struct ExitResult {
  int status = -1;     // exit status, or -1 when a signal ended the child
  int signal = 0;      // the signal that ended it, or 0
  std::string out;     // everything written to standard output
  std::string err;     // everything written to standard error
};

class Subprocess {
 public:
  // Starts `argv` (argv[0] is the program) with the current environment plus `env`
  // (a value of std::nullopt removes the variable). Standard input is a pipe unless
  // `stdinPath` is given, in which case it is opened read-only from that path.
  Subprocess(std::vector<std::string> argv,
             std::map<std::string, std::optional<std::string>> env = {},
             std::optional<std::string> stdinPath = {});
  ~Subprocess();
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  pid_t pid() const { return child_.pid(); }
  void write(const std::string& bytes);
  void closeStdin();
  // Closes our end of the child's standard output, as a client that has gone away would.
  void closeStdout();
  // The next line of standard output (without its line feed); no value on timeout or EOF.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until standard error contains `text`; false on timeout.
  bool waitForStderr(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void sendSignal(int signal);
  // Closes stdin (unless told to keep it open), drains both outputs and waits for the exit.
  enum class Stdin { close, keepOpen };
  ExitResult wait(std::chrono::milliseconds timeout = std::chrono::seconds(20), Stdin stdinAtWait = Stdin::close);
  ExitResult waitKeepingStdinOpen() { return wait(std::chrono::seconds(20), Stdin::keepOpen); }

 private:
  bool pump(std::chrono::milliseconds timeout);  // reads whatever arrives; false when nothing did

  ChildProcess child_;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string outBuf_, errBuf_;
  size_t outTaken_ = 0;
};

// Runs to completion with `input` on standard input.
ExitResult runToEnd(std::vector<std::string> argv, const std::string& input = "",
                    std::map<std::string, std::optional<std::string>> env = {});

}  // namespace corvane::testing
