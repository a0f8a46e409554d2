// The Wayland tests' private sway: it starts on its own headless output, runs clients as its
// user, can be crashed on purpose, and leaves nothing running or on disk behind.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "Eventually.hpp"
#include "SwaySession.hpp"

namespace corvane::testing {
namespace {

// Processes of `uid` that run in the session with this runtime folder, read from /proc.
std::vector<pid_t> sessionProcesses(uid_t uid, const std::string& runtimeDir) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    struct stat st {};
    if (pid <= 0 || stat(entry.path().c_str(), &st) != 0 || st.st_uid != uid) continue;
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    for (std::string var; std::getline(environ, var, '\0');) {
      if (var == "XDG_RUNTIME_DIR=" + runtimeDir) found.push_back(pid);
    }
  }
  return found;
}

std::set<std::string> environmentNames(pid_t pid) {
  std::set<std::string> names;
  std::ifstream environ("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  for (std::string var; std::getline(environ, var, '\0');) names.insert(var.substr(0, var.find('=')));
  return names;
}

bool contains(const std::vector<pid_t>& pids, pid_t pid) {
  return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// A terminal with a title to look for; `cat` keeps it open, as the user's shell (nologin)
// would not.
pid_t spawnProbe(SwaySession& sway) {
  return sway.spawn({"foot", "--title", "corvane-probe", "cat"}, {{"LANG", "C.UTF-8"}},
                    sway.home() + "/foot.log");
}

bool probeShown(SwaySession& sway) {
  const auto tree = sway.swaymsg({"-r", "-t", "get_tree"});
  return tree && tree->find("\"corvane-probe\"") != std::string::npos;
}

std::string footLog(const SwaySession& sway) {
  std::ifstream in(sway.home() + "/foot.log");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

#define START_SWAY(sway)                                     \
  if (!(sway).installed()) GTEST_SKIP() << (sway).problem(); \
  ASSERT_TRUE((sway).available()) << (sway).problem()

TEST(SwaySession, RunsOnItsOwnHeadlessOutputAndShowsAClientsWindow) {
  SwaySession sway;
  START_SWAY(sway);
  EXPECT_TRUE(std::filesystem::is_socket(sway.runtimeDir() + "/" + sway.waylandDisplay()));
  EXPECT_TRUE(std::filesystem::is_socket(sway.swaySock()));
  if (geteuid() == 0) {
    EXPECT_NE(sway.uid(), 0u) << "sway runs as root";
  }

  // Nothing of the tests' own environment reaches sway, so it cannot find another desktop.
  EXPECT_EQ(environmentNames(sway.compositorPid()),
            (std::set<std::string>{"HOME", "PATH", "XDG_RUNTIME_DIR", "WLR_BACKENDS",
                                   "WLR_RENDERER", "WLR_LIBINPUT_NO_DEVICES"}));

  const auto outputs = sway.swaymsg({"-r", "-t", "get_outputs"});
  ASSERT_TRUE(outputs.has_value());
  EXPECT_NE(outputs->find("\"HEADLESS-1\""), std::string::npos) << *outputs;

  EXPECT_FALSE(probeShown(sway));
  ASSERT_GT(spawnProbe(sway), 0);
  EXPECT_TRUE(eventually(10, [&] { return probeShown(sway); })) << footLog(sway);
}

TEST(SwaySession, AKilledCompositorStopsAnswering) {
  SwaySession sway;
  START_SWAY(sway);
  ASSERT_TRUE(sway.swaymsg({"-t", "get_version"}).has_value());
  sway.killCompositor();
  EXPECT_FALSE(sway.swaymsg({"-t", "get_version"}).has_value());
}

TEST(SwaySession, LeavesNoProcessAndNoFolderBehind) {
  auto sway = std::make_unique<SwaySession>();
  START_SWAY(*sway);
  const pid_t probe = spawnProbe(*sway);
  ASSERT_GT(probe, 0);
  ASSERT_TRUE(eventually(10, [&] { return probeShown(*sway); })) << footLog(*sway);

  // A client that leaves a process of its own running as it ends, as a daemon would: that
  // process is no child of the session's.
  const pid_t daemonizing = sway->spawn({"sh", "-c", "sleep 600 & echo $! > \"$HOME/orphan\""});
  ASSERT_GT(daemonizing, 0);
  pid_t orphan = -1;
  ASSERT_TRUE(eventually(10, [&] {
    std::ifstream in(sway->home() + "/orphan");
    return static_cast<bool>(in >> orphan);
  }));

  const uid_t uid = sway->uid();
  const std::string runtimeDir = sway->runtimeDir(), home = sway->home();
  // The scan sees the session's processes while they run.
  const auto running = sessionProcesses(uid, runtimeDir);
  EXPECT_TRUE(contains(running, sway->compositorPid()));
  EXPECT_TRUE(contains(running, probe));
  EXPECT_TRUE(contains(running, orphan));

  sway.reset();
  EXPECT_EQ(sessionProcesses(uid, runtimeDir), std::vector<pid_t>{});
  // None of what ran in it outlives the session, however it was found. (Other sessions of the
  // same user may run beside this one: the tests run side by side.) An ended process that its
  // new parent has not reaped yet runs no more: it is not counted.
  const auto gone = [](pid_t pid) {
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(statFile, line);
    const size_t state = line.rfind(") ");
    return line.empty() || (state != std::string::npos && line.compare(state + 2, 1, "Z") == 0);
  };
  for (const pid_t pid : running) EXPECT_TRUE(gone(pid)) << "process " << pid << " outlived the session";
  EXPECT_FALSE(std::filesystem::exists(runtimeDir));
  EXPECT_FALSE(std::filesystem::exists(home));
}

}  // namespace
}  // namespace corvane::testing
