#include "XvfbSession.hpp"
#include "SpawnDefaults.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstring>
#include <thread>

extern char** environ;

namespace corvane::testing {
namespace {

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// The environment of a process on `display`: ours, with DISPLAY replaced.
std::vector<std::string> environmentFor(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0) {
      env.emplace_back(*e);
    }
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  return env;
}

// The program's descriptors stay open across the spawn unless marked close-on-exec, so Xvfb
// inherits the pipe it writes its display number to.
pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  useDefaultSignals(attr);
  std::vector<char*> args, envp;
  std::vector<std::string> a = argv, e = env;
  for (auto& s : a) args.push_back(s.data());
  args.push_back(nullptr);
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::kill(pid, SIGCONT);  // a frozen process acts on the SIGTERM only once it runs
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Reads the display number Xvfb writes once it listens; none after `seconds`.
std::optional<std::string> readDisplayNumber(int fd, double seconds) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    text.append(buffer, static_cast<size_t>(n));
  }
  return ":" + text.substr(0, text.find('\n'));
}

}  // namespace

std::string xClientPath() { return CORVANE_X_CLIENT; }

XvfbSession::XvfbSession(bool windowManager, std::vector<std::string> serverArguments) {
  if (!onPath("Xvfb") || (windowManager && !onPath("openbox"))) {
    installed_ = false;
    problem_ = windowManager ? "Xvfb and openbox are needed (scripts/install-deps.sh installs them)"
                             : "Xvfb is needed (scripts/install-deps.sh installs it)";
    return;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    problem_ = "no pipe for -displayfd";
    return;
  }
  // Only the writing end goes to Xvfb.
  fcntl(pipeFds[1], F_SETFD, 0);
  std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                "1280x1024x24", "-nolisten", "tcp", "-noreset"};
  argv.insert(argv.end(), serverArguments.begin(), serverArguments.end());
  server_ = start(argv, environmentFor(""));
  close(pipeFds[1]);
  const auto display = server_ > 0 ? readDisplayNumber(pipeFds[0], 10) : std::nullopt;
  close(pipeFds[0]);
  if (!display) {
    problem_ = "Xvfb did not start";
    return;
  }
  display_ = display;
  if (windowManager) {
    const pid_t wm = spawn({"openbox", "--sm-disable"});
    if (wm < 0 || !waitForWindowManager(10)) {
      problem_ = "openbox did not start";
      display_.reset();
    }
  }
}

XvfbSession::~XvfbSession() {
  // A frozen server first runs again, so that its clients can end.
  if (server_ > 0) ::kill(server_, SIGCONT);
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) stop(*it);
  stop(server_);
}

pid_t XvfbSession::spawn(const std::vector<std::string>& argv) {
  if (!display_) return -1;
  const pid_t pid = start(argv, environmentFor(*display_));
  if (pid > 0) children_.push_back(pid);
  return pid;
}

void XvfbSession::kill(pid_t pid) {
  const auto it = std::find(children_.begin(), children_.end(), pid);
  if (it == children_.end()) return;
  children_.erase(it);
  ::kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void XvfbSession::freezeServer() {
  if (server_ > 0) ::kill(server_, SIGSTOP);
}

void XvfbSession::thawServer() {
  if (server_ > 0) ::kill(server_, SIGCONT);
}

void XvfbSession::killServer() {
  if (server_ <= 0) return;
  ::kill(server_, SIGKILL);
  waitpid(server_, nullptr, 0);
  server_ = -1;
}

bool XvfbSession::waitForWindowManager(double seconds) {
  Display* d = XOpenDisplay(display_->c_str());
  if (!d) return false;
  const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
  const auto managed = [&](Window probe) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, DefaultRootWindow(d), clientList, 0, 1024, False, AnyPropertyType,
                       &type, &format, &count, &after, &data);
    bool found = false;
    for (unsigned long i = 0; data && format == 32 && i < count; ++i) {
      found = found || reinterpret_cast<unsigned long*>(data)[i] == probe;
    }
    if (data) XFree(data);
    return found;
  };
  // The manager names itself before it handles new windows, and a window mapped in between is
  // never managed: ready means a probe window of ours became its client. Retried with a new
  // probe until then.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool ready = false;
  while (!ready && std::chrono::steady_clock::now() < deadline) {
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(d, probe);
    XSync(d, False);
    ready = eventually(0.5, [&] { return managed(probe); });
    XDestroyWindow(d, probe);
    XSync(d, False);
  }
  XCloseDisplay(d);
  return ready;
}

}  // namespace corvane::testing
