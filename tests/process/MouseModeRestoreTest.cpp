// The one thing the server leaves behind in another app is the mirror's mouse mode: however the
// server is told to stop, it switches the mode off again before it ends, or says the window is
// gone.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "SimSession.hpp"

namespace corvane::testing {
namespace {

class MouseModeRestore : public SimSession {
 protected:
  // The phone's mouse-mode changes as "on"/"off" with their reason.
  std::vector<std::string> phoneModes() {
    std::vector<std::string> out;
    for (const JSON& line : journalLines("mouseMode")) {
      out.push_back(std::string(line.find("on")->asBool() ? "on" : "off") + " by " +
                    line.find("why")->asString());
    }
    return out;
  }
};

struct Ending {
  const char* name;
  int signal;  // 0: standard input closes
};

class MouseModeRestoreOnEnding : public MouseModeRestore,
                                 public ::testing::WithParamInterface<Ending> {};

TEST_P(MouseModeRestoreOnEnding, SwitchesTheChordedWindowsModeOff) {
  Subprocess server({binaryPath()}, env(FIXTURES / "desktop.json"));
  call(server, "select_window", JSON::object({{"app", "Corvane"}, {"title_contains", "iPhone"}}));
  ASSERT_EQ(phoneModes(), std::vector<std::string>{"on by chord"});

  if (GetParam().signal != 0) server.sendSignal(GetParam().signal);
  const auto end = GetParam().signal != 0 ? server.waitKeepingStdinOpen() : server.wait();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(phoneModes(), (std::vector<std::string>{"on by chord", "off by chord"}));
  EXPECT_NE(end.err.find("mouse mode OFF on Corvane"), std::string::npos) << end.err;
}

INSTANTIATE_TEST_SUITE_P(Endings, MouseModeRestoreOnEnding,
                         ::testing::Values(Ending{"SIGINT", SIGINT}, Ending{"SIGTERM", SIGTERM},
                                           Ending{"SIGHUP", SIGHUP}, Ending{"stdinClosed", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseModeRestore, AWindowClosedMeanwhileIsReportedNotTouched) {
  // The phone closes four seconds in (virtual time), during a long hold.
  std::ifstream in(FIXTURES / "desktop.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  JSON desktop = readJSON(text).value();
  desktop.set("timeline", JSON::array({JSON::object(
                              {{"atMs", 4000}, {"action", "close"}, {"pid", 4101}, {"window", "phone"}})}));
  const fs::path scenario = fs::path(journal).replace_extension(".scenario.json");
  std::ofstream(scenario) << *writeJSON(desktop);

  Subprocess server({binaryPath()}, env(scenario));
  call(server, "select_window", JSON::object({{"app", "Corvane"}, {"title_contains", "iPhone"}}));
  EXPECT_EQ(call(server, "hold_key", JSON::object({{"key", "a"}, {"duration_ms", 5000}}), true),
            "Holding a in Corvane stopped before 5000 ms had passed: Corvane closed; nothing more "
            "was sent.");
  server.sendSignal(SIGINT);
  const auto end = server.waitKeepingStdinOpen();
  fs::remove(scenario);
  EXPECT_EQ(end.status, 0);
  EXPECT_NE(end.err.find("chorded window is gone; nothing to restore"), std::string::npos)
      << end.err;
  EXPECT_EQ(phoneModes(), std::vector<std::string>{"on by chord"});  // nothing tapped at the end
}

}  // namespace
}  // namespace corvane::testing
