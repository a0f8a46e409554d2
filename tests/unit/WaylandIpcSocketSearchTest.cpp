// Finding the compositor's IPC socket without SWAYSOCK: sway's and Hyprland's sockets of the
// compositor's pid in a runtime folder of the test's own, beside decoys of another pid, another
// owner, a link and a plain file, none of which may be taken.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/wayland/CompositorIpc.hpp"
#include "platform/wayland/IpcSocketSearch.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr Pid COMPOSITOR = 4242;
constexpr uid_t STRANGER = 65534;  // nobody

class RuntimeDir {
 public:
  RuntimeDir() {
    char pattern[] = "/tmp/corvane-run-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~RuntimeDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A Unix socket's file at `path`, as a server's bind() leaves it.
void makeSocket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  close(fd);
}

void giveAway(const std::string& path) { ASSERT_EQ(lchown(path.c_str(), STRANGER, STRANGER), 0) << path; }

std::string swayName(Pid pid) {
  return "/sway-ipc." + std::to_string(getuid()) + "." + std::to_string(pid) + ".sock";
}

// A Hyprland instance folder whose lock names `pid`.
std::string hyprInstance(const std::string& rt, const std::string& signature, Pid pid) {
  const std::string folder = rt + "/hypr/" + signature;
  fs::create_directories(folder);
  std::ofstream(folder + "/hyprland.lock") << pid << "\nwayland-1\n";
  makeSocket(folder + "/.socket.sock");
  return folder;
}

struct Case {
  const char* what;
  bool needsRoot;  // chown to another user
  std::function<void(const std::string& rt)> make;
  std::string expected;  // relative to the runtime folder; empty: nothing is taken
};

void runCases(const Case* begin, const Case* end,
              const std::function<std::optional<std::string>(const std::string&)>& search) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->what);
    if (c->needsRoot && geteuid() != 0) continue;
    RuntimeDir rt;
    ASSERT_FALSE(rt.path().empty());
    c->make(rt.path());
    const auto found = search(rt.path());
    if (c->expected.empty()) {
      EXPECT_EQ(found, std::nullopt);
    } else {
      EXPECT_EQ(found, std::optional(rt.path() + c->expected));
    }
  }
}

TEST(WaylandIpcSocketSearch, SwaysSocketIsTheOneOfTheCompositorsPidAndThisUser) {
  const Case CASES[] = {
      {"sway's own", false, [](const std::string& rt) { makeSocket(rt + swayName(COMPOSITOR)); },
       swayName(COMPOSITOR)},
      {"beside another sway's", false,
       [](const std::string& rt) {
         makeSocket(rt + swayName(COMPOSITOR + 1));
         makeSocket(rt + swayName(COMPOSITOR));
       },
       swayName(COMPOSITOR)},
      {"only another pid's", false,
       [](const std::string& rt) { makeSocket(rt + swayName(COMPOSITOR + 1)); }, ""},
      {"another name", false, [](const std::string& rt) { makeSocket(rt + "/sway-ipc.sock"); }, ""},
      {"another user's", true,
       [](const std::string& rt) {
         makeSocket(rt + swayName(COMPOSITOR));
         giveAway(rt + swayName(COMPOSITOR));
       },
       ""},
      {"a link to a socket", false,
       [](const std::string& rt) {
         makeSocket(rt + "/elsewhere.sock");
         fs::create_symlink(rt + "/elsewhere.sock", rt + swayName(COMPOSITOR));
       },
       ""},
      {"a plain file", false,
       [](const std::string& rt) { std::ofstream(rt + swayName(COMPOSITOR)) << "x"; }, ""},
      {"a folder", false, [](const std::string& rt) { fs::create_directory(rt + swayName(COMPOSITOR)); },
       ""},
  };
  runCases(std::begin(CASES), std::end(CASES), [](const std::string& rt) {
    return wayland::swaySocketOf(rt, getuid(), COMPOSITOR);
  });
  EXPECT_EQ(wayland::swaySocketOf("", getuid(), COMPOSITOR), std::nullopt);
}

TEST(WaylandIpcSocketSearch, HyprlandsSocketIsInTheFolderWhoseLockNamesTheCompositor) {
  const Case CASES[] = {
      {"its instance", false, [](const std::string& rt) { hyprInstance(rt, "sig_a", COMPOSITOR); },
       "/hypr/sig_a/.socket.sock"},
      {"beside another instance", false,
       [](const std::string& rt) {
         hyprInstance(rt, "sig_a", COMPOSITOR + 1);
         hyprInstance(rt, "sig_b", COMPOSITOR);
       },
       "/hypr/sig_b/.socket.sock"},
      {"only another pid's", false,
       [](const std::string& rt) { hyprInstance(rt, "sig_a", COMPOSITOR + 1); }, ""},
      {"a lock that is not a pid", false,
       [](const std::string& rt) {
         hyprInstance(rt, "sig_a", COMPOSITOR);
         std::ofstream(rt + "/hypr/sig_a/hyprland.lock") << "4242x\n";
       },
       ""},
      {"a socket of another user", true,
       [](const std::string& rt) { giveAway(hyprInstance(rt, "sig_a", COMPOSITOR) + "/.socket.sock"); },
       ""},
      {"a lock of another user", true,
       [](const std::string& rt) {
         giveAway(hyprInstance(rt, "sig_a", COMPOSITOR) + "/hyprland.lock");
       },
       ""},
      {"a folder of another user", true,
       [](const std::string& rt) { giveAway(hyprInstance(rt, "sig_a", COMPOSITOR)); }, ""},
      {"a linked folder", false,
       [](const std::string& rt) {
         const std::string real = hyprInstance(rt, "real", COMPOSITOR + 1);
         std::ofstream(real + "/hyprland.lock") << COMPOSITOR << "\n";
         fs::rename(real, rt + "/elsewhere");
         fs::create_symlink(rt + "/elsewhere", rt + "/hypr/sig_a");
       },
       ""},
  };
  runCases(std::begin(CASES), std::end(CASES), [](const std::string& rt) {
    return wayland::hyprlandSocketOf(rt, getuid(), COMPOSITOR);
  });
}

// The compositor's pid is the peer's at the other end of its socket.
TEST(WaylandIpcSocketSearch, ThePeerOfASocketIsItsProcess) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  EXPECT_EQ(wayland::peerPid(fds[0]), std::optional<Pid>(getpid()));
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(wayland::peerPid(-1), std::nullopt);
}

// SWAYSOCK wins over what a search would find; without it the search finds sway's socket, and
// without that the reason names what was looked for.
TEST(WaylandIpcSocketSearch, TheEnvironmentWinsThenTheSearchThenTheReason) {
  RuntimeDir rt;
  ASSERT_FALSE(rt.path().empty());
  makeSocket(rt.path() + swayName(COMPOSITOR));
  const std::string found = rt.path() + swayName(COMPOSITOR);
  const struct {
    Environment env;
    std::optional<Pid> compositor;
    std::string socket;   // empty: none
    std::string missing;  // why none
  } CASES[] = {
      {{{"SWAYSOCK", "/given.sock"}, {"XDG_RUNTIME_DIR", rt.path()}}, COMPOSITOR, "/given.sock", ""},
      {{{"XDG_RUNTIME_DIR", rt.path()}}, COMPOSITOR, found, ""},
      {{{"XDG_RUNTIME_DIR", rt.path()}, {"HYPRLAND_INSTANCE_SIGNATURE", "../x"}}, COMPOSITOR, found, ""},
      {{{"XDG_RUNTIME_DIR", rt.path()}},
       COMPOSITOR + 1,
       "",
       "SWAYSOCK is not set and no sway IPC socket of the compositor (pid 4243) was found in "
       "XDG_RUNTIME_DIR, nor a Hyprland instance of it"},
      {{}, COMPOSITOR,
       "",
       "SWAYSOCK is not set and no sway IPC socket of the compositor (pid 4242) was found in "
       "XDG_RUNTIME_DIR, nor a Hyprland instance of it"},
      {{{"XDG_RUNTIME_DIR", rt.path()}},
       std::nullopt,
       "",
       "neither SWAYSOCK nor HYPRLAND_INSTANCE_SIGNATURE is set, and the compositor's pid is "
       "unknown, so its IPC socket cannot be looked for"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(::testing::PrintToString(c.env) + " pid " + ::testing::PrintToString(c.compositor));
    const auto result = wayland::compositorIpcFor(c.env, c.compositor, 1);
    EXPECT_EQ(result.missing, c.missing);
    if (c.socket.empty()) {
      EXPECT_EQ(result.ipc, nullptr);
      continue;
    }
    ASSERT_NE(result.ipc, nullptr);
    EXPECT_EQ(result.ipc->name(), "sway");
    EXPECT_EQ(result.ipc->socketPath(), c.socket);
  }
}

}  // namespace
}  // namespace corvane::testing
