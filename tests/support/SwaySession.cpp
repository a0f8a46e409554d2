#include "SwaySession.hpp"
#include "Eventually.hpp"
#include "text/Unicode.hpp"

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace corvane::testing {
namespace {

// Where the session's programs are looked up: the PATH they run with, whatever ours is.
constexpr const char* sessionPath = "/usr/bin:/bin";

// Starts `argv` with exactly `env`; the child's standard output goes to `stdoutFd` when one is
// given, else with its standard error to `outputFile` or /dev/null.
ChildProcess spawnWith(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& env,
                       const std::string& outputFile, int stdoutFd) {
  ChildOptions options;
  options.environment = env;
  options.stdoutFd = stdoutFd;
  options.outputFile = stdoutFd >= 0 ? "" : outputFile;
  // The session's user may not enter the folder the tests run in (a fresh clone in a private
  // temporary folder); a foot client's shell would fail to start there.
  options.workingDirectory = "/";
  return ChildProcess(argv, options);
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
    runForOutput({useradd, "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                  SwaySession::userName},
                 30, [] {
                   ChildOptions options;
                   options.environment = {{{"PATH", sessionPath}}};
                   return options;
                 }());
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

SwaySession::SwaySession(Xwayland xwayland) : xwayland_(xwayland == Xwayland::on) {
  if (findProgram("sway", sessionPath).empty() || findProgram("swaymsg", sessionPath).empty()) {
    installed_ = false;
    problem_ = "sway is needed (scripts/install-deps.sh installs it)";
    return;
  }
  if (xwayland_) {
    for (const char* program : {"Xwayland", "unshare", "nsenter"}) {
      if (findProgram(program, sessionPath).empty()) {
        installed_ = false;
        problem_ = std::string(program) + " is needed for sway with Xwayland (scripts/install-deps.sh installs it)";
        return;
      }
    }
    // Only root may make them, and a container may forbid even root.
    ChildOptions options;
    options.environment = {{{"PATH", sessionPath}}};
    if (geteuid() != 0 ||
        !runForOutput({findProgram("unshare", sessionPath), "--mount", "--net", "--", "true"}, 10, options)) {
      installed_ = false;
      problem_ = "sway with Xwayland runs in mount and network namespaces of its own, which this "
                 "process may not make";
      return;
    }
    // The mount point of the namespace's own socket folder; X servers make it like this.
    if (mkdir("/tmp/.X11-unix", 01777) == 0) chmod("/tmp/.X11-unix", 01777);
  }
  const SessionUser& user = sessionUser();
  if (!user.ok) {
    installed_ = false;
    problem_ = user.problem;
    return;
  }
  if (user.switchUser && findProgram("setpriv", sessionPath).empty()) {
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
    // Xwayland only when asked for: it takes an X display number and sockets outside the
    // session's folders, and so runs in namespaces of its own.
    out << "output HEADLESS-1 resolution 1280x800\n"
           "default_border none\n"
           "default_floating_border none\n"
        << (xwayland_ ? "xwayland enable\n" : "xwayland disable\n");
  }
  if (chown(config.c_str(), uid_, gid_) != 0) {
    problem_ = "could not hand sway's config to its user";
    return;
  }
  log_ = home_ + "/sway.log";
  compositor_ = spawnWith(compositorCommand(config),
                          {{"XDG_RUNTIME_DIR", runtimeDir_},
                           {"HOME", home_},
                           {"PATH", sessionPath},
                           {"WLR_BACKENDS", "headless"},
                           {"WLR_RENDERER", "pixman"},
                           {"WLR_LIBINPUT_NO_DEVICES", "1"}},
                          log_, -1);
  if (!compositor_.started()) {
    problem_ = "sway could not be started: " + compositor_.error();
    return;
  }
  ready_ = waitUntilReady(10);
}

SwaySession::~SwaySession() {
  const pid_t compositorPid = compositor_.pid();
  compositor_.signal(SIGCONT);
  children_.stopAll();
  compositor_.stop();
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
  // The display's lock file, which sway leaves behind when it is killed.
  if (!xDisplay_.empty()) {
    const std::string lock = "/tmp/.X" + xDisplay_.substr(1) + "-lock";
    std::ifstream in(lock);
    pid_t holder = 0;
    if (in >> holder && holder == compositorPid) unlink(lock.c_str());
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

ChildProcess SwaySession::start(const std::vector<std::string>& argv,
                                const std::map<std::string, std::string>& env,
                                const std::string& outputFile, int stdoutFd) {
  if (argv.empty()) return {};
  const std::string program = findProgram(argv[0], sessionPath);
  if (program.empty()) return {};
  return spawnWith(command(program, argv), env, outputFile, stdoutFd);
}

std::vector<std::string> SwaySession::command(const std::string& program,
                                              const std::vector<std::string>& argv) const {
  std::vector<std::string> command;
  if (switchUser_) {
    // setpriv changes the user and then execs the program in place, so the pid is the
    // program's. A change of user clears the parent-death signal: setpriv sets it again.
    command = {findProgram("setpriv", sessionPath), "--reuid=" + std::to_string(uid_),
               "--regid=" + std::to_string(gid_), "--clear-groups", "--pdeathsig", "KILL", "--"};
  }
  command.push_back(program);
  command.insert(command.end(), argv.begin() + 1, argv.end());
  return command;
}

std::vector<std::string> SwaySession::compositorCommand(const std::string& config) const {
  const std::vector<std::string> sway = command(findProgram("sway", sessionPath), {"sway", "-c", config});
  if (!xwayland_) return sway;
  // unshare and sh exec in place, so the pid is sway's. The mount namespace's /tmp/.X11-unix is
  // a folder of its own; the network namespace has its own abstract sockets.
  std::vector<std::string> argv{findProgram("unshare", sessionPath), "--mount", "--net", "--",
                                findProgram("sh", sessionPath), "-c",
                                "mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec \"$@\"",
                                "sh"};
  argv.insert(argv.end(), sway.begin(), sway.end());
  return argv;
}

pid_t SwaySession::spawnX(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& extraEnv,
                          const std::string& outputFile) {
  if (!ready_ || xDisplay_.empty() || argv.empty()) return -1;
  const std::string program = findProgram(argv[0], sessionPath);
  if (program.empty()) return -1;
  auto env = environment();
  for (const auto& [name, value] : extraEnv) env[name] = value;
  env["DISPLAY"] = xDisplay_;
  // nsenter execs in place too: the pid is the client's.
  std::vector<std::string> inside{findProgram("nsenter", sessionPath),
                                  "--target", std::to_string(compositor_.pid()), "--mount", "--net", "--"};
  const std::vector<std::string> client = command(program, argv);
  inside.insert(inside.end(), client.begin(), client.end());
  return children_.add(spawnWith(inside, env, outputFile, -1));
}

std::string SwaySession::listeningXDisplay() const {
  // sway's namespace seen through its root: its own /tmp/.X11-unix.
  const std::string folder = "/proc/" + std::to_string(compositor_.pid()) + "/root/tmp/.X11-unix";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 1 && name[0] == 'X' && entry.is_socket(error)) return ":" + name.substr(1);
  }
  return "";
}

std::optional<pid_t> SwaySession::xwaylandPid() const {
  if (xDisplay_.empty()) return std::nullopt;
  for (const pid_t pid : processesWith(uid_, "XDG_RUNTIME_DIR=" + runtimeDir_)) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (std::getline(comm, name) && name == "Xwayland") return pid;
  }
  return std::nullopt;
}

pid_t SwaySession::spawn(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& extraEnv,
                         const std::string& outputFile) {
  if (!ready_) return -1;
  auto env = environment();
  for (const auto& [name, value] : extraEnv) env[name] = value;
  return children_.add(start(argv, env, outputFile));
}

std::optional<int> SwaySession::wait(pid_t pid, double seconds) { return children_.wait(pid, seconds); }

void SwaySession::kill(pid_t pid) { children_.kill(pid); }

void SwaySession::killCompositor() { compositor_.kill(); }

std::optional<JSON> SwaySession::nodeOf(pid_t pid) {
  const auto tree = readJSON(text::repairUtf8(swaymsg({"-t", "get_tree", "-r"}).value_or("")));
  if (!tree) return std::nullopt;
  std::vector<const JSON*> nodes{&*tree};
  while (!nodes.empty()) {
    const JSON* node = nodes.back();
    nodes.pop_back();
    const JSON* nodePid = node->find("pid");
    if (nodePid && nodePid->asNumber() == pid) return *node;
    for (const char* children : {"nodes", "floating_nodes"}) {
      if (const JSON* list = node->find(children)) {
        for (const JSON& child : list->asArray()) nodes.push_back(&child);
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> SwaySession::swaymsg(const std::vector<std::string>& args,
                                                double seconds) {
  if (swaySock_.empty()) return std::nullopt;
  std::vector<std::string> argv{findProgram("swaymsg", sessionPath)};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.environment = environment();
  options.workingDirectory = "/";
  return runForOutput(command(argv[0], argv), seconds, options);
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
    if (compositor_.wait(0)) {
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
    if (xwayland_ && xDisplay_.empty()) {
      xDisplay_ = listeningXDisplay();
      if (xDisplay_.empty()) return false;
    }
    // The sockets come before the output: ready is when sway reports the output.
    const auto outputs = swaymsg({"-t", "get_outputs"}, 2);
    return outputs && outputs->find("HEADLESS-1") != std::string::npos;
  });
  if (exited) {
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
