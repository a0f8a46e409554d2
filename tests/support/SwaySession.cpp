#include "SwaySession.hpp"
#include "Eventually.hpp"
#include "SpawnDefaults.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace corvane::testing {
namespace {

// Where the session's programs are looked up: the PATH they run with, whatever ours is.
constexpr const char* sessionPath = "/usr/bin:/bin";

std::string findProgram(const std::string& program, const std::string& dirs = sessionPath) {
  if (program.find('/') != std::string::npos) return program;
  std::istringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');) {
    const std::string candidate = dir + "/" + program;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Starts `argv` with exactly `env`; the child's standard output goes to `stdoutFd` when one is
// given, else with its standard error to `outputFile` or /dev/null. No other descriptor of ours
// reaches it, so it can never hold a test's pipe open.
pid_t spawnWith(std::vector<std::string> argv, const std::map<std::string, std::string>& env,
                const std::string& outputFile, int stdoutFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = outputFile.empty() ? "/dev/null" : outputFile;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The session's user may not enter the folder the tests run in (a fresh clone in a private
  // temporary folder); a foot client's shell would fail to start there.
  posix_spawn_file_actions_addchdir_np(&actions, "/");
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  useDefaultSignals(attr);
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
  std::vector<char*> args, envp;
  for (auto& s : argv) args.push_back(s.data());
  args.push_back(nullptr);
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// Waits at most `seconds` for `pid` to end; true when it did (and was reaped).
bool reap(pid_t pid, double seconds) {
  return eventually(seconds, [&] { return waitpid(pid, nullptr, WNOHANG) == pid; });
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::kill(pid, SIGCONT);  // a stopped process acts on the SIGTERM only once it runs
  if (reap(pid, 2)) return;
  ::kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Processes of `uid` whose environment holds `entry`: the session's, however deep down its
// tree they were started and whoever their parent is now. A process that has ended but is not
// yet reaped shows no environment, so it is not counted.
std::vector<pid_t> processesWith(uid_t uid, const std::string& entry) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* e = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0 || pid == getpid()) continue;
    const std::string dir = std::string("/proc/") + e->d_name;
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || st.st_uid != uid) continue;
    std::ifstream environ(dir + "/environ", std::ios::binary);
    for (std::string var; std::getline(environ, var, '\0');) {
      if (var == entry) {
        found.push_back(pid);
        break;
      }
    }
  }
  closedir(proc);
  return found;
}

// The user that sway runs as: ourselves, unless we are root, which sway refuses; then a system
// user of the tests' own, made on first use. Looked up once per process.
struct SessionUser {
  bool ok = false;
  bool switchUser = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string problem;
};

const SessionUser& sessionUser() {
  static const SessionUser user = [] {
    SessionUser u;
    if (geteuid() != 0) {
      u = {true, false, geteuid(), getegid(), ""};
      return u;
    }
    const auto lookUp = [&] {
      const passwd* pw = getpwnam(SwaySession::userName);
      if (pw) u = {true, true, pw->pw_uid, pw->pw_gid, ""};
      return pw != nullptr;
    };
    if (lookUp()) return u;
    const std::string useradd = findProgram("useradd", "/usr/sbin:/sbin:/usr/bin:/bin");
    if (useradd.empty()) {
      u.problem = "sway refuses to run as root, and there is no useradd to make a user for it";
      return u;
    }
    // Another test process may make the same user at the same moment; whichever wins, the
    // look-up after it finds the user.
    const pid_t pid = spawnWith({useradd, "--system", "--no-create-home", "--shell",
                                 "/usr/sbin/nologin", SwaySession::userName},
                                {{"PATH", sessionPath}}, "", -1);
    if (pid > 0 && !reap(pid, 30)) {
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (!lookUp()) {
      u.problem = std::string("sway refuses to run as root, and the user ") +
                  SwaySession::userName + " could not be made for it";
    }
    return u;
  }();
  return user;
}

// A folder in /tmp, whatever TMPDIR says: the user must be able to reach it, and a socket's
// path must stay short.
std::string makeFolder(const char* pattern, uid_t uid, gid_t gid) {
  std::string path = std::string("/tmp/") + pattern + "-XXXXXX";
  if (!mkdtemp(path.data())) return "";
  if (chown(path.c_str(), uid, gid) != 0 || chmod(path.c_str(), 0700) != 0) {
    rmdir(path.c_str());
    return "";
  }
  return path;
}

}  // namespace

SwaySession::SwaySession() {
  if (findProgram("sway").empty() || findProgram("swaymsg").empty()) {
    installed_ = false;
    problem_ = "sway is needed (scripts/install-deps.sh installs it)";
    return;
  }
  const SessionUser& user = sessionUser();
  if (!user.ok) {
    installed_ = false;
    problem_ = user.problem;
    return;
  }
  if (user.switchUser && findProgram("setpriv").empty()) {
    installed_ = false;
    problem_ = "setpriv (util-linux) is needed to run sway as " + std::string(userName);
    return;
  }
  switchUser_ = user.switchUser;
  uid_ = user.uid;
  gid_ = user.gid;

  runtimeDir_ = makeFolder("corvane-wl-run", uid_, gid_);
  home_ = makeFolder("corvane-wl-home", uid_, gid_);
  if (runtimeDir_.empty() || home_.empty()) {
    problem_ = "could not make sway's runtime folder and home in /tmp";
    return;
  }
  const std::string config = home_ + "/sway.config";
  {
    std::ofstream out(config);
    // No Xwayland: it would take an X display number and a socket in /tmp/.X11-unix, outside
    // the session's folders.
    out << "output HEADLESS-1 resolution 1280x800\n"
           "default_border none\n"
           "default_floating_border none\n"
           "xwayland disable\n";
  }
  if (chown(config.c_str(), uid_, gid_) != 0) {
    problem_ = "could not hand sway's config to its user";
    return;
  }
  log_ = home_ + "/sway.log";
  compositor_ = start({"sway", "-c", config},
                      {{"XDG_RUNTIME_DIR", runtimeDir_},
                       {"HOME", home_},
                       {"PATH", sessionPath},
                       {"WLR_BACKENDS", "headless"},
                       {"WLR_RENDERER", "pixman"},
                       {"WLR_LIBINPUT_NO_DEVICES", "1"}},
                      log_);
  if (compositor_ <= 0) {
    problem_ = "sway could not be started";
    return;
  }
  ready_ = waitUntilReady(10);
}

SwaySession::~SwaySession() {
  if (compositor_ > 0) ::kill(compositor_, SIGCONT);
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) stop(*it);
  stop(compositor_);
  // What the session's processes started themselves (a terminal's shell, say) is no child of
  // ours: it is found by the runtime folder in its environment, asked to end, then made to.
  if (!runtimeDir_.empty()) {
    const std::string entry = "XDG_RUNTIME_DIR=" + runtimeDir_;
    const auto firmAfter = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    eventually(4, [&] {
      const auto left = processesWith(uid_, entry);
      const bool firm = std::chrono::steady_clock::now() >= firmAfter;
      for (pid_t pid : left) ::kill(pid, firm ? SIGKILL : SIGTERM);
      return left.empty();
    });
  }
  std::error_code ignored;
  if (!runtimeDir_.empty()) std::filesystem::remove_all(runtimeDir_, ignored);
  if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

std::map<std::string, std::string> SwaySession::environment() const {
  return {{"XDG_RUNTIME_DIR", runtimeDir_},
          {"WAYLAND_DISPLAY", waylandDisplay_},
          {"SWAYSOCK", swaySock_},
          {"HOME", home_},
          {"PATH", sessionPath}};
}

pid_t SwaySession::start(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env,
                         const std::string& outputFile, int stdoutFd) {
  if (argv.empty()) return -1;
  const std::string program = findProgram(argv[0]);
  if (program.empty()) return -1;
  std::vector<std::string> command;
  if (switchUser_) {
    // setpriv changes the user and then execs the program in place, so the pid is the program's.
    command = {findProgram("setpriv"), "--reuid=" + std::to_string(uid_),
               "--regid=" + std::to_string(gid_), "--clear-groups", "--"};
  }
  command.push_back(program);
  command.insert(command.end(), argv.begin() + 1, argv.end());
  return spawnWith(command, env, outputFile, stdoutFd);
}

pid_t SwaySession::spawn(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& extraEnv,
                         const std::string& outputFile) {
  if (!ready_) return -1;
  auto env = environment();
  for (const auto& [name, value] : extraEnv) env[name] = value;
  const pid_t pid = start(argv, env, outputFile);
  if (pid > 0) children_.push_back(pid);
  return pid;
}

void SwaySession::kill(pid_t pid) {
  const auto it = std::find(children_.begin(), children_.end(), pid);
  if (it == children_.end()) return;
  children_.erase(it);
  ::kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void SwaySession::killCompositor() {
  if (compositor_ <= 0) return;
  ::kill(compositor_, SIGKILL);
  waitpid(compositor_, nullptr, 0);
  compositor_ = -1;
}

std::optional<std::string> SwaySession::swaymsg(const std::vector<std::string>& args,
                                                double seconds) {
  if (swaySock_.empty()) return std::nullopt;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<std::string> argv{"swaymsg"};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = start(argv, environment(), "", fds[1]);
  close(fds[1]);
  if (pid <= 0) {
    close(fds[0]);
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const auto msLeft = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now())
        .count();
  };
  std::string out;
  bool ended = false;
  while (!ended && msLeft() > 0) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(msLeft())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
    else ended = true;
  }
  close(fds[0]);
  int status = 0;
  const bool exited =
      ended && eventually(std::max(0.0, msLeft() / 1000.0), [&] {
        return waitpid(pid, &status, WNOHANG) == pid;
      });
  if (!exited) {
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

std::string SwaySession::logTail(size_t lines) const {
  std::ifstream in(log_);
  std::vector<std::string> all;
  for (std::string line; std::getline(in, line);) all.push_back(line);
  std::string tail;
  for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) {
    tail += all[i] + "\n";
  }
  return tail;
}

bool SwaySession::waitUntilReady(double seconds) {
  bool exited = false;
  const bool ready = eventually(seconds, [&] {
    if (waitpid(compositor_, nullptr, WNOHANG) == compositor_) {
      exited = true;
      return true;
    }
    if (waylandDisplay_.empty() || swaySock_.empty()) {
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(runtimeDir_, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_socket(error)) continue;
        if (name.rfind("wayland-", 0) == 0) waylandDisplay_ = name;
        if (name.rfind("sway-ipc.", 0) == 0) swaySock_ = entry.path().string();
      }
      if (waylandDisplay_.empty() || swaySock_.empty()) return false;
    }
    // The sockets come before the output: ready is when sway reports the output.
    const auto outputs = swaymsg({"-t", "get_outputs"}, 2);
    return outputs && outputs->find("HEADLESS-1") != std::string::npos;
  });
  if (exited) {
    compositor_ = -1;
    problem_ = "sway ended as it started; its log ends:\n" + logTail();
    return false;
  }
  if (!ready) {
    problem_ = "sway did not report its output within " + std::to_string(int(seconds)) +
               " s; its log ends:\n" + logTail();
    return false;
  }
  return true;
}

}  // namespace corvane::testing
