#include "XvfbSession.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <map>

namespace corvane::testing {
namespace {

// A process on `display`: our environment, with DISPLAY replaced.
ChildOptions onDisplay(const std::string& display) {
  std::map<std::string, std::string> env = ourEnvironment();
  env.erase("WAYLAND_DISPLAY");
  env.erase("DISPLAY");
  if (!display.empty()) env["DISPLAY"] = display;
  ChildOptions options;
  options.environment = std::move(env);
  return options;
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
  if (findProgram("Xvfb").empty() || (windowManager && findProgram("openbox").empty())) {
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
  // Xvfb gets the writing end as its descriptor 3.
  std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                                "-nolisten", "tcp", "-noreset"};
  argv.insert(argv.end(), serverArguments.begin(), serverArguments.end());
  ChildOptions options = onDisplay("");
  options.passFds = {{pipeFds[1], 3}};
  server_ = ChildProcess(argv, options);
  close(pipeFds[1]);
  const auto display = server_.started() ? readDisplayNumber(pipeFds[0], 10) : std::nullopt;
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
  server_.signal(SIGCONT);
  children_.stopAll();
  server_.stop();
}

pid_t XvfbSession::spawn(const std::vector<std::string>& argv) {
  if (!display_) return -1;
  return children_.add(ChildProcess(argv, onDisplay(*display_)));
}

std::optional<int> XvfbSession::wait(pid_t pid, double seconds) { return children_.wait(pid, seconds); }

void XvfbSession::kill(pid_t pid) { children_.kill(pid); }

void XvfbSession::freezeServer() { server_.signal(SIGSTOP); }

void XvfbSession::thawServer() { server_.signal(SIGCONT); }

void XvfbSession::killServer() { server_.kill(); }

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
