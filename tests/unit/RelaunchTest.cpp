// The disclaimed relaunch: when it happens, what the copy gets, and how the waiting parent ends.
// The parent's end is watched from a forked child (death tests), with /bin/sh standing in for
// the copy so that each case controls how the copy ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "disclaim/Relaunch.hpp"
#include "os/SystemProcess.hpp"

namespace corvane {
namespace {

class FakeIdentity final : public ProcessIdentity {
 public:
  std::optional<Pid> responsible = 1;
  bool disclaimable = true;
  int spawnError = 0;  // when set, the spawn fails with it
  int spawns = 0;

  Pid ownPid() override { return getpid(); }
  std::optional<Pid> responsiblePid(Pid) override { return responsible; }
  std::optional<std::string> pidPath(Pid) override { return std::nullopt; }
  std::string executablePath() override { return "/bin/sh"; }
  std::optional<std::string> mainBundleId() override { return std::nullopt; }
  bool canDisclaim() override { return disclaimable; }
  SpawnResult spawnDisclaimed(const std::string& path, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment) override {
    ++spawns;
    if (spawnError) return {.pid = -1, .error = spawnError};
    return os::spawnProgram(path, argv, environment);
  }
};

struct DecisionCase {
  const char* label;
  Environment env;
  std::optional<Pid> responsible;
  bool disclaimable = true;
  bool responsibleForItself = false;  // the lookup names this very process
};

TEST(RelaunchDecision, EnvironmentAndResponsibility) {
  using D = RelaunchDecision;
  const std::pair<DecisionCase, D> cases[] = {
      {{"another process answers for us", {}, 1}, D::relaunch},
      {{"already the copy", {{"CORVANE_MCP_DISCLAIMED", "1"}}, 1}, D::stayInPlace},
      {{"the copy's marker, empty", {{"CORVANE_MCP_DISCLAIMED", ""}}, 1}, D::stayInPlace},
      {{"switched off", {{"CORVANE_MCP_NO_DISCLAIM", "1"}}, 1}, D::stayInPlace},
      {{"'yes' does not switch it off", {{"CORVANE_MCP_NO_DISCLAIM", "yes"}}, 1}, D::relaunch},
      {{"'true' does not either", {{"CORVANE_MCP_NO_DISCLAIM", "true"}}, 1}, D::relaunch},
      {{"nor ' 1'", {{"CORVANE_MCP_NO_DISCLAIM", " 1"}}, 1}, D::relaunch},
      {{"no responsibility lookup", {}, std::nullopt}, D::stayInPlace},
      {{"the lookup names pid 0", {}, 0}, D::stayInPlace},
      {{"the lookup names a negative pid", {}, -5}, D::stayInPlace},
      {{"responsible for itself", {}, std::nullopt, true, true}, D::stayInPlace},
      {{"cannot disclaim", {}, 1, false}, D::cannotDisclaim},
      {{"cannot disclaim, but switched off", {{"CORVANE_MCP_NO_DISCLAIM", "1"}}, 1, false}, D::stayInPlace},
  };
  for (const auto& [c, expected] : cases) {
    FakeIdentity identity;
    identity.responsible = c.responsibleForItself ? std::optional<Pid>(getpid()) : c.responsible;
    identity.disclaimable = c.disclaimable;
    EXPECT_EQ(decideRelaunch(c.env, identity), expected) << c.label;
  }
}

TEST(RelaunchEnvironment, TheMarkerReplacesAnyEarlierValue) {
  const Environment env{{"A", "1"}, {"CORVANE_MCP_DISCLAIMED", "old"}, {"B", "x=y"}, {"EMPTY", ""}};
  EXPECT_EQ(copyEnvironment(env),
            (std::vector<std::string>{"A=1", "B=x=y", "EMPTY=", "CORVANE_MCP_DISCLAIMED=1"}));
}

// Runs the relaunch with /bin/sh as the copy, running `script`.
[[noreturn]] void relaunchShell(const std::string& script, Environment env = {}) {
  FakeIdentity identity;
  env.emplace("PATH", "/usr/bin:/bin");
  if (const auto status = relaunchDisclaimedIfNeeded({"sh", "-c", script}, env, identity, "/bin/sh"))
    _exit(*status);
  std::fputs("the relaunch returned\n", stderr);
  _exit(99);
}

class RelaunchedParent : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RelaunchedParent, ExitsWithTheCopysStatus) {
  EXPECT_EXIT(relaunchShell("exit 3"), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(relaunchShell("exit 0"), ::testing::ExitedWithCode(0), "");
}

TEST_F(RelaunchedParent, ExitsWith128PlusTheSignalThatEndedTheCopy) {
  EXPECT_EXIT(relaunchShell("kill -KILL $$"), ::testing::ExitedWithCode(137), "");
  EXPECT_EXIT(relaunchShell("kill -TERM $$"), ::testing::ExitedWithCode(143), "");
}

TEST_F(RelaunchedParent, TheCopyGetsTheArgumentsAndTheMarkedEnvironment) {
  EXPECT_EXIT(relaunchShell("[ \"$0\" = sh ] && [ \"$PROBE\" = 'a b' ] && "
                            "[ \"$CORVANE_MCP_DISCLAIMED\" = 1 ] && exit 4; exit 5",
                            {{"PROBE", "a b"}}),
              ::testing::ExitedWithCode(4), "");
}

// The copy signals its parent, which must pass the signal back; each copy gives up after about
// five seconds so that a lost signal fails the test instead of hanging it.
TEST_F(RelaunchedParent, ForwardsTerminationSignalsToTheCopy) {
  for (const char* sig : {"TERM", "INT", "HUP"}) {
    const std::string script = std::string("trap 'exit 7' ") + sig + "; kill -" + sig +
                               " $PPID; i=0; while [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done; exit 9";
    EXPECT_EXIT(relaunchShell(script), ::testing::ExitedWithCode(7), "") << sig;
  }
}

[[noreturn]] void relaunchFromADisturbedParent() {
  // Whatever the launcher left behind, the copy must start clean.
  signal(SIGINT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // SigBlk must be all zeros; SigIgn must leave out SIGHUP, SIGINT, SIGPIPE and SIGTERM.
  relaunchShell(
      "blk=$(sed -n 's/^SigBlk:[[:space:]]*//p' /proc/$$/status); "
      "ign=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status); "
      "[ $((0x$blk)) -eq 0 ] || exit 5; [ $((0x$ign & 0x5003)) -eq 0 ] || exit 6; exit 4");
}

TEST_F(RelaunchedParent, TheCopyStartsWithNoSignalBlockedOrIgnored) {
  EXPECT_EXIT(relaunchFromADisturbedParent(), ::testing::ExitedWithCode(4), "");
}

TEST(RelaunchInPlace, AFailedSpawnIsLoggedAndTheProcessGoesOn) {
  FakeIdentity identity;
  identity.spawnError = ENOENT;
  ::testing::internal::CaptureStderr();
  relaunchDisclaimedIfNeeded({"corvane-mcp"}, {}, identity, "/nonexistent");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(identity.spawns, 1);
  EXPECT_TRUE(err.ends_with(" [corvane-mcp] disclaimed relaunch failed (No such file or directory); "
                            "continuing in-process\n")) << err;
  // The signals blocked for forwarding are given back.
  sigset_t now;
  pthread_sigmask(SIG_BLOCK, nullptr, &now);
  EXPECT_FALSE(sigismember(&now, SIGTERM));
  EXPECT_FALSE(sigismember(&now, SIGINT));
  EXPECT_FALSE(sigismember(&now, SIGHUP));
}

TEST(RelaunchInPlace, ASystemThatCannotDisclaimIsLoggedOnce) {
  FakeIdentity identity;
  identity.disclaimable = false;
  ::testing::internal::CaptureStderr();
  relaunchDisclaimedIfNeeded({"corvane-mcp"}, {}, identity, "/bin/sh");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(identity.spawns, 0);
  EXPECT_TRUE(err.ends_with(" [corvane-mcp] cannot disclaim responsibility on this macOS; permissions "
                            "apply to the launching app\n")) << err;
}

TEST(RelaunchInPlace, NothingHappensWhenNotNeeded) {
  FakeIdentity identity;
  identity.responsible = std::nullopt;
  ::testing::internal::CaptureStderr();
  relaunchDisclaimedIfNeeded({"corvane-mcp"}, {}, identity, "/bin/sh");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(identity.spawns, 0);
}

}  // namespace
}  // namespace corvane
