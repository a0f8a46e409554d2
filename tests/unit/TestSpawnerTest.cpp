// The tests' own spawner (tests/support/ChildProcess): what a child starts ends with it, no wait
// is unbounded, and a test process that is killed outright takes its children with it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "ChildProcess.hpp"
#include "Eventually.hpp"

namespace corvane::testing {
namespace {

// Running, or stopped: anything but gone or a zombie waiting for whoever inherited it.
bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// The pid a child printed on the pipe.
pid_t pidFrom(int readFd) {
  char buffer[32] = {};
  const ssize_t n = read(readFd, buffer, sizeof buffer - 1);
  return n > 0 ? static_cast<pid_t>(std::stol(buffer)) : -1;
}

TEST(TestSpawner, WhatAChildStartedEndsWithItHoweverItEnds) {
  for (const bool stoppedByUs : {true, false}) {
    SCOPED_TRACE(stoppedByUs ? "stopped by its owner" : "ended by itself");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ChildOptions options;
    options.stdoutFd = fds[1];
    // The shell leaves the sleep behind when it ends on its own.
    ChildProcess child({"sh", "-c", stoppedByUs ? "sleep 100 & echo $!; wait" : "sleep 100 & echo $!"},
                       options);
    close(fds[1]);
    ASSERT_TRUE(child.started()) << child.error();
    const pid_t sleeper = pidFrom(fds[0]);
    close(fds[0]);
    ASSERT_GT(sleeper, 0);
    if (stoppedByUs) {
      child.stop(0.5);
    } else {
      ASSERT_TRUE(child.wait(10));
    }
    EXPECT_TRUE(eventually(5, [&] { return !alive(sleeper); })) << "the sleep outlived its shell";
  }
}

TEST(TestSpawner, AWaitIsBoundedAndAMissingProgramIsSaid) {
  ChildProcess sleeper({"sleep", "100"});
  ASSERT_TRUE(sleeper.started());
  EXPECT_EQ(sleeper.wait(0.1), std::nullopt);
  sleeper.kill();
  ASSERT_TRUE(sleeper.status());
  EXPECT_TRUE(WIFSIGNALED(*sleeper.status()));

  ChildProcess missing({"corvane-no-such-program"});
  EXPECT_FALSE(missing.started());
  EXPECT_NE(missing.error().find("corvane-no-such-program"), std::string::npos) << missing.error();

  EXPECT_EQ(runForOutput({"sh", "-c", "echo hello"}, 10), "hello\n");
  EXPECT_EQ(runForOutput({"sh", "-c", "exit 3"}, 10), std::nullopt);
  EXPECT_EQ(runForOutput({"sleep", "100"}, 0.2), std::nullopt);
}

// A test process killed outright runs no destructor: the parent-death signal ends its children.
TEST(TestSpawner, AKilledTestProcessTakesItsChildrenWithIt) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t testProcess = fork();
  if (testProcess == 0) {
    close(fds[0]);
    ChildProcess child({"sleep", "100"});
    const std::string pid = std::to_string(child.pid()) + "\n";
    [[maybe_unused]] ssize_t ignored = write(fds[1], pid.data(), pid.size());
    pause();
    _exit(0);
  }
  close(fds[1]);
  const pid_t sleeper = pidFrom(fds[0]);
  close(fds[0]);
  ASSERT_GT(sleeper, 0);
  ::kill(testProcess, SIGKILL);
  waitpid(testProcess, nullptr, 0);
  EXPECT_TRUE(eventually(5, [&] { return !alive(sleeper); })) << "the child outlived the killed test process";
}

}  // namespace
}  // namespace corvane::testing
