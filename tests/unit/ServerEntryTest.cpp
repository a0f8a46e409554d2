// The launch entry written into the AI apps: the settings that choose the desktop backend are
// passed on only together with CORVANE_MCP_PLATFORM, with their file names made absolute, and
// only when the server would start with them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "AppPlaces.hpp"
#include "ScratchHome.hpp"
#include "clients/command/AllClients.hpp"
#include "clients/command/ClientModel.hpp"

namespace corvane::testing {
namespace {

using Variables = std::map<std::string, std::optional<std::string>>;
using Env = std::map<std::string, std::string>;

TEST(ServerEntry, BackendSettingsArePassedOnWithThePlatform) {
  const std::string cwd = std::filesystem::current_path().string();
  const struct {
    const char* what;
    Variables set;
    Env env;
    std::vector<std::string> settings;
  } CASES[] = {
      {"none", {}, {{"KEYS_DEFAULT_APP", "Corvane"}}, {}},
      {"scenario without a platform",
       {{"CORVANE_MCP_SIM", "/s.json"}, {"CORVANE_MCP_SIM_JOURNAL", "/j.log"}},
       {{"KEYS_DEFAULT_APP", "Corvane"}},
       {}},
      {"empty platform", {{"CORVANE_MCP_PLATFORM", ""}, {"CORVANE_MCP_SIM", "/s.json"}},
       {{"KEYS_DEFAULT_APP", "Corvane"}},
       {}},
      {"platform alone",
       {{"CORVANE_MCP_PLATFORM", "sim"}},
       {{"KEYS_DEFAULT_APP", "Corvane"}, {"CORVANE_MCP_PLATFORM", "sim"}},
       {"CORVANE_MCP_PLATFORM=sim"}},
      {"all three, relative journal, empty scenario",
       {{"CORVANE_MCP_PLATFORM", "sim"},
        {"CORVANE_MCP_SIM", ""},
        {"CORVANE_MCP_SIM_JOURNAL", "out/../j.log"}},
       {{"KEYS_DEFAULT_APP", "Corvane"},
        {"CORVANE_MCP_PLATFORM", "sim"},
        {"CORVANE_MCP_SIM_JOURNAL", cwd + "/j.log"}},
       {"CORVANE_MCP_PLATFORM=sim", "CORVANE_MCP_SIM_JOURNAL=" + cwd + "/j.log"}},
      {"all three",
       {{"CORVANE_MCP_PLATFORM", "sim"},
        {"CORVANE_MCP_SIM", "/s/my scenario.json"},
        {"CORVANE_MCP_SIM_JOURNAL", "/j.log"}},
       {{"KEYS_DEFAULT_APP", "Corvane"},
        {"CORVANE_MCP_PLATFORM", "sim"},
        {"CORVANE_MCP_SIM", "/s/my scenario.json"},
        {"CORVANE_MCP_SIM_JOURNAL", "/j.log"}},
       {"CORVANE_MCP_PLATFORM=sim", "CORVANE_MCP_SIM=/s/my scenario.json",
        "CORVANE_MCP_SIM_JOURNAL=/j.log"}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.what);
    ScopedEnv env;
    for (const char* name : PASSED_THROUGH) env.set(name, std::nullopt);
    for (const char* name : CAPTURE_LIMITS) env.set(name, std::nullopt);
    for (const auto& [name, value] : c.set) env.set(name, value);
    const ServerEntry entry = thisProgramEntry();
    EXPECT_EQ(entry.env, c.env);
    EXPECT_EQ(passedThroughSettings(entry), c.settings);
  }
}

TEST(ServerEntry, SettingsAreReadAsTheServerReadsThem) {
  ScopedEnv env;
  env.set("CORVANE_MCP_PLATFORM", " sim\n");
  env.set("CORVANE_MCP_SIM", "  /s.json ");
  env.set("CORVANE_MCP_SIM_JOURNAL", " ");
  EXPECT_EQ(thisProgramEntry().env,
            (Env{{"KEYS_DEFAULT_APP", "Corvane"},
                 {"CORVANE_MCP_PLATFORM", "sim"},
                 {"CORVANE_MCP_SIM", "/s.json"}}));
}

const MCPClient& client(const std::string& id);

TEST(ServerEntry, CaptureLimitsArePassedOnWheneverSetAndOnesTheServerRefusesAreNotWritten) {
  ScratchHome home;
  for (const char* name : PASSED_THROUGH) home.env().set(name, std::nullopt);
  home.env().set("CORVANE_MCP_CAPTURE_MAX_EDGE", " 1568 ");
  home.env().set("CORVANE_MCP_CAPTURE_MAX_BYTES", "700000");
  const ServerEntry entry = thisProgramEntry();
  EXPECT_EQ(entry.env, (Env{{"KEYS_DEFAULT_APP", "Corvane"},
                            {"CORVANE_MCP_CAPTURE_MAX_BYTES", "700000"},
                            {"CORVANE_MCP_CAPTURE_MAX_EDGE", "1568"}}));
  EXPECT_EQ(passedCaptureLimits(entry), (std::vector<std::string>{"CORVANE_MCP_CAPTURE_MAX_EDGE=1568",
                                                                   "CORVANE_MCP_CAPTURE_MAX_BYTES=700000"}));
  EXPECT_TRUE(passedThroughSettings(entry).empty());

  home.env().set("CORVANE_MCP_CAPTURE_MAX_EDGE", "big");
  home.write(CURSOR_CONFIG, "{}");
  try {
    client("cursor").install(thisProgramEntry());
    ADD_FAILURE() << "install went through";
  } catch (const InstallError& e) {
    EXPECT_EQ(e.description,
              "The server would not accept a setting from this environment "
              "(CORVANE_MCP_CAPTURE_MAX_EDGE='big' is not a whole number from 64 to 32768; using "
              "the default, no limit), so nothing was changed.");
  }
  EXPECT_EQ(home.read(CURSOR_CONFIG), "{}");
}

const MCPClient& client(const std::string& id) {
  for (const auto& c : allClients())
    if (c->id() == id) return *c;
  throw std::logic_error("no client " + id);
}

const std::string SCENARIO =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures/desktop.json")
        .string();

// An app must not be told to start a server that stops at once; every kind of app refuses
// before anything is written or run.
TEST(ServerEntry, AnEntryTheServerCannotStartWithIsRefused) {
  ScratchHome home;
  home.env().set("CODEX_HOME", std::nullopt);
  home.env().set("CORVANE_MCP_SIM_JOURNAL", std::nullopt);
  const std::string fifo = home.path("scenario.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* what;
    Variables set;
    std::string reason;
  } CASES[] = {
      {"unknown backend", {{"CORVANE_MCP_PLATFORM", "bogus"}, {"CORVANE_MCP_SIM", std::nullopt}},
       "CORVANE_MCP_PLATFORM=bogus names no desktop backend; use sim, x11, wayland or macos"},
      {"missing scenario",
       {{"CORVANE_MCP_PLATFORM", "sim"}, {"CORVANE_MCP_SIM", home.path("missing.json")}},
       "cannot load the simulated desktop from CORVANE_MCP_SIM=" + home.path("missing.json") +
           ": cannot read the file: No such file or directory"},
      {"scenario the reader refuses", {{"CORVANE_MCP_PLATFORM", "sim"}, {"CORVANE_MCP_SIM", fifo}},
       "cannot load the simulated desktop from CORVANE_MCP_SIM=" + fifo +
           ": cannot read the file: not a regular file"},
  };
  home.write(CURSOR_CONFIG, "{}");
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, value] : c.set) home.env().set(name, value);
    const ServerEntry entry = thisProgramEntry();
    for (const char* id : {"cursor", "codex", "claude-code"}) {
      SCOPED_TRACE(id);
      try {
        client(id).install(entry);
        ADD_FAILURE() << "install went through";
      } catch (const InstallError& e) {
        EXPECT_EQ(e.description, "The server would not start with the settings from this "
                                 "environment (" + c.reason + "), so nothing was changed.");
      }
    }
    EXPECT_EQ(home.read(CURSOR_CONFIG), "{}");
    EXPECT_FALSE(home.exists(std::string(CURSOR_CONFIG) + ".corvane-mcp-backup"));
    EXPECT_FALSE(home.exists(".codex"));
  }
}

// What starts, if only without a desktop, is connected: a real backend this build lacks or that
// cannot reach a display here, and the simulated desktop with a scenario it can load.
TEST(ServerEntry, AnEntryTheServerStartsWithIsWritten) {
  ScratchHome home;
  home.env().set("CORVANE_MCP_SIM_JOURNAL", std::nullopt);
  const Variables CASES[] = {
      {{"CORVANE_MCP_PLATFORM", "x11"}, {"CORVANE_MCP_SIM", std::nullopt}},
      {{"CORVANE_MCP_PLATFORM", "macos"}, {"CORVANE_MCP_SIM", std::nullopt}},
      {{"CORVANE_MCP_PLATFORM", "sim"}, {"CORVANE_MCP_SIM", std::nullopt}},
      {{"CORVANE_MCP_PLATFORM", "sim"}, {"CORVANE_MCP_SIM", SCENARIO}},
  };
  for (const auto& set : CASES) {
    SCOPED_TRACE(set.begin()->second.value_or(""));
    for (const auto& [name, value] : set) home.env().set(name, value);
    const ServerEntry entry = thisProgramEntry();
    EXPECT_NO_THROW(client("cursor").install(entry));
    EXPECT_EQ(client("cursor").status(entry).kind(), ClientStatus::Case::connected);
  }
}

}  // namespace
}  // namespace corvane::testing
