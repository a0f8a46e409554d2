// Choosing the platform backend from the environment, and the desktop-less platform that
// stands in when there is no desktop.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/NoDesktop.hpp"
#include "platform/PlatformFactory.hpp"
#include "platform/Png.hpp"
#include "platform/sim/SimDesktop.hpp"

namespace corvane {
namespace {

std::string startupError(const Environment& env) {
  try {
    makePlatform(env, "corvane-mcp");
  } catch (const PlatformStartupError& e) {
    return e.what();
  }
  return "(started)";
}

const std::string HOW_TO_CHOOSE =
    ", so set CORVANE_MCP_PLATFORM=sim to use the simulated desktop "
    "(CORVANE_MCP_SIM=<scenario.json> loads your own scenario) and restart the server.";

// What this build says when no real desktop is reachable (no DISPLAY in these environments).
#if defined(CORVANE_HAS_X11) && defined(CORVANE_HAS_WAYLAND)
const std::string NO_BACKEND =
    "no backend for a real desktop could start (wayland: WAYLAND_DISPLAY is not set; x11: "
    "DISPLAY is not set)";
const std::vector<std::string> NOT_BUILT = {"macos"};
#elif defined(CORVANE_HAS_X11)
const std::string NO_BACKEND = "no backend for a real desktop could start (x11: DISPLAY is not set)";
const std::vector<std::string> NOT_BUILT = {"macos"};
#else
const std::string NO_BACKEND = "this build has no backend for a real desktop";
const std::vector<std::string> NOT_BUILT = {"x11", "macos"};
#endif

TEST(PlatformFactory, WithoutAChoiceThereIsNoDesktopAndToolsSayHowToChooseOne) {
  for (const Environment& env : {Environment{}, Environment{{"CORVANE_MCP_PLATFORM", " "}}}) {
    const auto platform = makePlatform(env, "corvane-mcp");
    EXPECT_EQ(platform->missingDesktop(), "No desktop is available: " + NO_BACKEND + HOW_TO_CHOOSE);
    EXPECT_EQ(platform->description(), "no desktop: " + NO_BACKEND);
  }
}

TEST(PlatformFactory, ABackendAskedForButNotBuiltIsNamed) {
  for (const std::string& name : NOT_BUILT) {
    const auto platform = makePlatform({{"CORVANE_MCP_PLATFORM", name}}, "corvane-mcp");
    EXPECT_EQ(platform->missingDesktop(),
              "No desktop is available: the " + name +
                  " backend that CORVANE_MCP_PLATFORM asks for is not part of this build" +
                  HOW_TO_CHOOSE);
  }
}

TEST(PlatformFactory, AnUnknownBackendStopsStartUp) {
  EXPECT_EQ(startupError({{"CORVANE_MCP_PLATFORM", "Sim"}}),
            "CORVANE_MCP_PLATFORM=Sim names no desktop backend; use sim, x11, wayland or macos");
}

TEST(PlatformFactory, TheSimulatedDesktopOnlyWhenAskedFor) {
  const auto demo = makePlatform({{"CORVANE_MCP_PLATFORM", "sim"}}, "corvane-mcp");
  EXPECT_FALSE(demo->missingDesktop().has_value());
  EXPECT_EQ(demo->description(), "simulated desktop: built-in demo, virtual clock, no journal");
  // A scenario file alone chooses nothing.
  const auto none = makePlatform({{"CORVANE_MCP_SIM", "/x.json"}}, "corvane-mcp");
  EXPECT_TRUE(none->missingDesktop().has_value());
}

// Fake real backends: two that refuse and two that connect, each noting that it was tried.
std::vector<std::string> tried;

Connection refuseA(const Environment&) {
  tried.push_back("a");
  return {nullptr, "no display"};
}
Connection refuseB(const Environment&) {
  tried.push_back("b");
  return {nullptr, "server gone"};
}
Connection connectC(const Environment&) {
  tried.push_back("c");
  return {std::make_unique<sim::SimDesktop>(sim::demoScenario()), {}};
}
Connection connectD(const Environment&) {
  tried.push_back("d");
  return {std::make_unique<sim::SimDesktop>(sim::demoScenario()), {}};
}

struct ProbeCase {
  std::string asked;  // CORVANE_MCP_PLATFORM
  std::vector<DesktopBackend> table;
  std::vector<std::string> tried;
  std::string missing;  // what missingDesktop() starts with; empty when a backend connected
};

TEST(PlatformFactory, RealBackendsAreProbedInTheirTableOrder) {
  const DesktopBackend a{"a", refuseA}, b{"b", refuseB}, c{"c", connectC}, d{"d", connectD};
  const std::vector<ProbeCase> cases{
      {"", {a, b}, {"a", "b"},
       "No desktop is available: no backend for a real desktop could start "
       "(a: no display; b: server gone), so set"},
      {"", {a, c, d}, {"a", "c"}, ""},
      {"", {d, c}, {"d"}, ""},
      {"c", {a, b, c}, {"c"}, ""},
      {"b", {a, b, c}, {"b"},
       "No desktop is available: the b backend that CORVANE_MCP_PLATFORM asks for cannot start "
       "(server gone), so set"},
      {"x11", {a, c}, {},
       "No desktop is available: the x11 backend that CORVANE_MCP_PLATFORM asks for is not part "
       "of this build, so set"},
      {"sim", {a, c}, {}, ""},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE("CORVANE_MCP_PLATFORM=" + c.asked + ", " + std::to_string(c.table.size()) +
                 " backends");
    tried.clear();
    const auto platform = makePlatform({{"CORVANE_MCP_PLATFORM", c.asked}}, "corvane-mcp", c.table);
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(platform->missingDesktop().value_or("").substr(0, c.missing.size()), c.missing);
    EXPECT_EQ(platform->missingDesktop().has_value(), !c.missing.empty());
  }
}

TEST(PlatformFactory, TheReasonsAreInTheStartUpLogLine) {
  const DesktopBackend table[]{{"a", refuseA}, {"b", refuseB}};
  EXPECT_EQ(makePlatform({}, "corvane-mcp", table)->description(),
            "no desktop: no backend for a real desktop could start (a: no display; b: server gone)");
}

class ScenarioStartup : public ::testing::Test {
 protected:
  void TearDown() override {
    std::filesystem::remove(file);
    std::filesystem::remove(journal);
  }
  std::string file = std::filesystem::temp_directory_path() /
                     ("cvmcp-factory-" + std::to_string(getpid()) + ".json");
  std::string journal = std::filesystem::temp_directory_path() /
                        ("cvmcp-factory-" + std::to_string(getpid()) + ".jsonl");
};

TEST_F(ScenarioStartup, AScenarioFileAndAJournalAreUsed) {
  std::ofstream(file) << R"({"responsible": {"pid": 700, "name": "Terminal"},
                            "apps": [{"pid": 5, "name": "Five"}]})";
  const auto platform = makePlatform({{"CORVANE_MCP_PLATFORM", "sim"},
                                      {"CORVANE_MCP_SIM", file},
                                      {"CORVANE_MCP_SIM_JOURNAL", journal}},
                                     "corvane-mcp");
  EXPECT_EQ(platform->description(),
            "simulated desktop: " + file + ", virtual clock, journal " + journal);
  EXPECT_EQ(platform->windowServer().runningApp(5)->name, "Five");
  EXPECT_EQ(platform->processIdentity().responsiblePid(getpid()), 700);
  EXPECT_TRUE(std::filesystem::exists(journal));

  // The copy spawned with responsibility disclaimed answers for itself.
  const auto copy = makePlatform({{"CORVANE_MCP_PLATFORM", "sim"},
                                  {"CORVANE_MCP_SIM", file},
                                  {sim::SIM_DISCLAIMED_VARIABLE, "1"}},
                                 "corvane-mcp");
  EXPECT_EQ(copy->processIdentity().responsiblePid(getpid()), getpid());
}

TEST_F(ScenarioStartup, ProblemsNameTheFileAndWhatIsWrong) {
  std::ofstream(file) << R"({"apps": [{"pid": 1, "focus": "soon"}]})";
  EXPECT_EQ(startupError({{"CORVANE_MCP_PLATFORM", "sim"}, {"CORVANE_MCP_SIM", file}}),
            "cannot load the simulated desktop from CORVANE_MCP_SIM=" + file +
                ": apps[0].focus: unknown value 'soon' (use immediate, never or hung)");
  EXPECT_EQ(startupError({{"CORVANE_MCP_PLATFORM", "sim"},
                          {"CORVANE_MCP_SIM_JOURNAL", "/nonexistent-dir/j.jsonl"}}),
            "cannot open the simulated desktop's journal "
            "CORVANE_MCP_SIM_JOURNAL=/nonexistent-dir/j.jsonl: No such file or directory");
}

TEST(NoDesktop, AnswersEverythingEmptyButKnowsItsOwnProcess) {
  NoDesktop none("nothing here", "corvane-mcp");
  Platform& p = none;
  EXPECT_FALSE(p.accessibility().isTrusted());
  EXPECT_FALSE(p.accessibility().attribute(p.accessibility().applicationElement(1), "AXWindows"));
  EXPECT_TRUE(p.windowServer().windowList().empty());
  EXPECT_TRUE(p.windowServer().screens().empty());
  EXPECT_FALSE(p.events().postToPid(1, Event::keyDown(0)));
  EXPECT_FALSE(p.capture().screenCaptureGranted());
  EXPECT_THROW(p.capture().captureRect({0, 0, 1, 1}, "/tmp/x.png", {}), std::system_error);
  EXPECT_EQ(p.processIdentity().ownPid(), getpid());
  EXPECT_TRUE(std::filesystem::exists(p.processIdentity().executablePath()));
  EXPECT_FALSE(p.processIdentity().canDisclaim());
  const double start = p.clock().uptime();
  p.clock().sleep(Seconds{0.01});
  EXPECT_GE(p.clock().uptime() - start, 0.01) << "the clock is real";
}

TEST(Png, EncodedImagesReadBackAndDamagedOnesDoNot) {
  const std::vector<std::uint8_t> pixels(3 * 2 * 4, 128);
  const std::string png = encodePng(3, 2, pixels);
  EXPECT_EQ(readPngSize(png), (PixelSize{3, 2}));
  EXPECT_FALSE(readPngSize(png.substr(0, png.size() - 20)).has_value()) << "truncated";
  std::string corrupt = png;
  corrupt[corrupt.size() / 2] ^= 0x55;
  EXPECT_FALSE(readPngSize(corrupt).has_value()) << "a damaged checksum";
  EXPECT_FALSE(readPngSize("").has_value());
  EXPECT_FALSE(readPngSize("these bytes are not a PNG image\n").has_value());
  EXPECT_THROW(encodePng(3, 3, pixels), std::invalid_argument);
}

}  // namespace
}  // namespace corvane
