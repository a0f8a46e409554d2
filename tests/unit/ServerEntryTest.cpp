// The launch entry written into the AI apps: the settings that choose the desktop backend are
// passed on only together with CORVANE_MCP_PLATFORM, with their file names made absolute.

#include <gtest/gtest.h>

#include <filesystem>

#include "ScratchHome.hpp"
#include "clients/ClientModel.hpp"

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
    for (const auto& [name, value] : c.set) env.set(name, value);
    const ServerEntry entry = thisProgramEntry();
    EXPECT_EQ(entry.env, c.env);
    EXPECT_EQ(passedThroughSettings(entry), c.settings);
  }
}

}  // namespace
}  // namespace corvane::testing
