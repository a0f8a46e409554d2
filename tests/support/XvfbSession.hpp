#pragma once
// A private X desktop for tests: its own Xvfb on a display number that Xvfb picks itself
// (-displayfd), optionally with the openbox window manager, and X clients started on it. The
// destructor stops every process it started (SIGTERM, then SIGKILL if it lingers) and waits for
// each. It never looks at the DISPLAY the tests run under.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.hpp"
#include "Eventually.hpp"

namespace corvane::testing {

// The test X client (tests/support/XClientMain.cpp), built next to the tests.
std::string xClientPath();

class XvfbSession {
 public:
  // Starts Xvfb (and openbox when asked) and waits until both answer; available() says whether
  // that worked and why not.
  // `serverArguments` go to Xvfb as well ("-extension", "XTEST" to leave an extension out).
  explicit XvfbSession(bool windowManager = true, std::vector<std::string> serverArguments = {});
  ~XvfbSession();
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  // False when Xvfb or openbox is not installed (tests skip) or did not start (tests fail).
  bool available() const { return display_.has_value(); }
  bool installed() const { return installed_; }
  const std::string& problem() const { return problem_; }
  // ":N"
  const std::string& display() const { return *display_; }

  // Starts `argv` with DISPLAY set to this session, its output to /dev/null; stopped with the
  // session. The pid, or -1.
  pid_t spawn(const std::vector<std::string>& argv);
  // Waits at most `seconds` for a process started by spawn() to end: its wait status when it
  // did. It is stopped with the session either way.
  std::optional<int> wait(pid_t pid, double seconds);
  // Stops one process started by spawn() now (SIGKILL) and waits for it.
  void kill(pid_t pid);
  // Stops the X server now, as a crash would; its clients lose their connection.
  void killServer();
  // Freezes the X server (SIGSTOP), as a wedged one would be, until thawServer() or the end of
  // the session.
  void freezeServer();
  void thawServer();

 private:
  bool waitForWindowManager(double seconds);

  bool installed_ = true;
  std::string problem_;
  std::optional<std::string> display_;
  ChildProcess server_;
  ChildProcesses children_;
};

}  // namespace corvane::testing
