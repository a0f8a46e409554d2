// Start-up with the platform backends: the simulated desktop when asked for, its journal, and a
// clear one-line refusal (exit status 2) for a scenario or backend choice that cannot work.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Subprocess.hpp"

namespace corvane::testing {
namespace {

using Env = std::map<std::string, std::optional<std::string>>;

const std::string PING = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n";

class SimStartup : public ::testing::Test {
 protected:
  void TearDown() override {
    std::filesystem::remove(scenario);
    std::filesystem::remove(journal);
  }
  Env env(Env extra) {
    Env e{{"CORVANE_MCP_PLATFORM", std::nullopt},
          {"CORVANE_MCP_SIM", std::nullopt},
          {"CORVANE_MCP_SIM_JOURNAL", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt}};
    for (auto& [k, v] : extra) e[k] = v;
    return e;
  }
  std::string scenario = std::filesystem::temp_directory_path() /
                         ("cvmcp-proc-" + std::to_string(getpid()) + ".json");
  std::string journal = std::filesystem::temp_directory_path() /
                        ("cvmcp-proc-" + std::to_string(getpid()) + ".jsonl");
};

struct BadStart {
  const char* name;
  std::optional<std::string> fileText;  // none: the file does not exist
  std::string problem;
};

class BadScenarioFiles : public SimStartup, public ::testing::WithParamInterface<BadStart> {};

TEST_P(BadScenarioFiles, StopStartUpWithOneLineNamingTheFile) {
  if (GetParam().fileText) std::ofstream(scenario) << *GetParam().fileText;
  const auto r = runToEnd({binaryPath()}, PING,
                          env({{"CORVANE_MCP_PLATFORM", "sim"}, {"CORVANE_MCP_SIM", scenario}}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "") << "no protocol message before the refusal";
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("CORVANE_MCP_SIM=" + scenario + ": "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(GetParam().problem), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Process, BadScenarioFiles,
    ::testing::Values(
        BadStart{"missing", std::nullopt, "cannot read the file: No such file or directory"},
        BadStart{"malformed", "{\"apps\": [", "not valid JSON: parse error at line 1"},
        BadStart{"unknownValue", R"({"apps": [{"pid": 501, "policy": "background"}]})",
                 "apps[0].policy: unknown value 'background'"},
        BadStart{"unknownMember", R"({"screen": []})", "screen: unknown member"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SimStartup, AnUnknownBackendStopsStartUp) {
  const auto r = runToEnd({binaryPath()}, PING, env({{"CORVANE_MCP_PLATFORM", "quartz"}}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("CORVANE_MCP_PLATFORM=quartz names no desktop backend"), std::string::npos);
}

TEST_F(SimStartup, PrintingOptionsNeverLookAtTheDesktop) {
  const auto r = runToEnd({binaryPath(), "--version"}, "",
                          env({{"CORVANE_MCP_PLATFORM", "sim"}, {"CORVANE_MCP_SIM", scenario}}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "2.1.5\n");
}

TEST_F(SimStartup, TheDemoDesktopStartsAndKeepsAJournal) {
  const auto r = runToEnd({binaryPath()}, PING,
                          env({{"CORVANE_MCP_PLATFORM", "sim"}, {"CORVANE_MCP_SIM_JOURNAL", journal}}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
  EXPECT_NE(r.err.find("[corvane-mcp] simulated desktop: built-in demo, virtual clock, journal " +
                       journal + "\n"),
            std::string::npos)
      << r.err;
  std::ifstream in(journal);
  std::string first;
  ASSERT_TRUE(std::getline(in, first));
  EXPECT_TRUE(first.starts_with("{\"t\":0,\"op\":\"start\",")) << first;
  EXPECT_NE(first.find("\"scenario\":\"built-in demo\""), std::string::npos) << first;
}

TEST_F(SimStartup, AScenarioFileIsLoaded) {
  std::ofstream(scenario) << R"({"apps": [{"pid": 501, "name": "Corvane", "mirror": true}]})";
  const auto r = runToEnd({binaryPath()}, PING,
                          env({{"CORVANE_MCP_PLATFORM", "sim"}, {"CORVANE_MCP_SIM", scenario}}));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("simulated desktop: " + scenario + ", virtual clock, no journal"),
            std::string::npos)
      << r.err;
}

TEST_F(SimStartup, WithoutAChoiceTheServerRunsWithNoDesktop) {
  const auto r = runToEnd({binaryPath()}, PING, env({}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
#if defined(CORVANE_HAS_X11) && defined(CORVANE_HAS_WAYLAND)
  const std::string why = "no backend for a real desktop could start (wayland: WAYLAND_DISPLAY is "
                          "not set; x11: DISPLAY is not set)";
#elif defined(CORVANE_HAS_X11)
  const std::string why = "no backend for a real desktop could start (x11: DISPLAY is not set)";
#else
  const std::string why = "this build has no backend for a real desktop";
#endif
  EXPECT_NE(r.err.find("[corvane-mcp] no desktop: " + why + "\n"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace corvane::testing
