#pragma once
// A private headless sway for tests. sway will not run as root, and the tests do, so the
// session runs it (and every client) as an unprivileged user of its own, made once per process
// when missing; run as another user, it uses that user instead. sway gets a runtime folder and
// a home of its own (both temporary) and an environment that holds nothing of ours, so it never
// meets the desktop the tests run under. The destructor stops every process the session
// started, and whatever those started in turn, then removes both folders.
//
// With Xwayland, sway runs in mount and network namespaces of its own (which needs root): its X
// display's sockets, in /tmp/.X11-unix and the abstract namespace, are then seen by no one else,
// and the X clients the session starts are put into those namespaces to reach it. Only the
// display's lock file in /tmp is shared, so that no other X server takes the same number.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.hpp"
#include "json/Json.hpp"

namespace corvane::testing {

class SwaySession {
 public:
  // The user the session runs sway as when the tests run as root.
  static constexpr const char* userName = "corvane-wl-test";

  enum class Xwayland { off, on };

  // Starts sway with one 1280x800 headless output and waits until it answers on its IPC socket
  // with that output (and, with Xwayland, until its X display listens); available() says
  // whether that worked and why not.
  explicit SwaySession(Xwayland xwayland = Xwayland::off);
  ~SwaySession();
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  // False when sway is not installed or its user cannot be made (tests skip), or when sway did
  // not start (tests fail; problem() then ends with the tail of sway's log).
  bool available() const { return ready_; }
  bool installed() const { return installed_; }
  const std::string& problem() const { return problem_; }

  const std::string& runtimeDir() const { return runtimeDir_; }
  // The socket's name in runtimeDir(), as WAYLAND_DISPLAY takes it ("wayland-1").
  const std::string& waylandDisplay() const { return waylandDisplay_; }
  // The full path of sway's IPC socket, as SWAYSOCK takes it.
  const std::string& swaySock() const { return swaySock_; }
  // The scratch folder that is the session's HOME; sway's log and client output go there.
  const std::string& home() const { return home_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }
  pid_t compositorPid() const { return compositor_.pid(); }
  // What a client of this session needs: XDG_RUNTIME_DIR, WAYLAND_DISPLAY, SWAYSOCK, HOME, PATH.
  std::map<std::string, std::string> environment() const;

  // Starts `argv` as the session's user in environment() plus `extraEnv`, its output to
  // `outputFile` (appended; created when missing) or to /dev/null; stopped with the session.
  // The pid, or -1.
  pid_t spawn(const std::vector<std::string>& argv,
              const std::map<std::string, std::string>& extraEnv = {},
              const std::string& outputFile = "");
  // Starts the X client `argv` as spawn() does, on sway's X display; -1 without Xwayland.
  pid_t spawnX(const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& extraEnv = {},
               const std::string& outputFile = "");
  // The X display sway's Xwayland listens on (":0"); empty without Xwayland.
  const std::string& xDisplay() const { return xDisplay_; }
  // The Xwayland server running for this session now; none when none runs (sway starts it at
  // its first X client and again after it died).
  std::optional<pid_t> xwaylandPid() const;
  // Waits at most `seconds` for a process started by spawn() to end: its wait status when it
  // did. It is stopped with the session either way.
  std::optional<int> wait(pid_t pid, double seconds);
  // Stops one process started by spawn() now (SIGKILL) and waits for it.
  void kill(pid_t pid);
  // Stops sway now (SIGKILL), as a crash would; its clients lose their connection.
  void killCompositor();
  // Runs `swaymsg args...` as the session's user against this sway. Its standard output when
  // it exits 0 within `seconds`; none when it fails, or is stopped for taking longer.
  std::optional<std::string> swaymsg(const std::vector<std::string>& args, double seconds = 5);
  // The node of the process's window in sway's tree (titles read with U+FFFD for what is not
  // UTF-8: an app may set any bytes); none while it has no window.
  std::optional<JSON> nodeOf(pid_t pid);
  // The end of sway's log, for failure messages.
  std::string logTail(size_t lines = 20) const;

 private:
  bool waitUntilReady(double seconds);
  // The X display whose socket sway has made in its namespace; empty while there is none.
  std::string listeningXDisplay() const;
  // sway's command line: as the session's user, and with Xwayland in namespaces of its own.
  std::vector<std::string> compositorCommand(const std::string& config) const;
  ChildProcess start(const std::vector<std::string>& argv,
                     const std::map<std::string, std::string>& env, const std::string& outputFile,
                     int stdoutFd = -1);
  // `program` with argv's arguments, run as the session's user.
  std::vector<std::string> command(const std::string& program,
                                   const std::vector<std::string>& argv) const;

  bool installed_ = true;
  bool ready_ = false;
  std::string problem_;
  bool switchUser_ = false;
  bool xwayland_ = false;
  std::string xDisplay_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string runtimeDir_, home_, log_, waylandDisplay_, swaySock_;
  ChildProcess compositor_;
  ChildProcesses children_;
};

}  // namespace corvane::testing
