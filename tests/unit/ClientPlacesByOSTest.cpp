// The places of the JSON-configured apps on each operating system, and how an app is recognised
// as installed on Linux.

#include <gtest/gtest.h>

#include "ScratchHome.hpp"
#include "clients/JsonClient.hpp"
#include "clients/JsonClientPlaces.hpp"

namespace corvane::testing {
namespace {

const ServerEntry ENTRY{"/opt/corvane/corvane-mcp", {{"KEYS_DEFAULT_APP", "Corvane"}}};

struct PlaceCase {
  ClientOS os;
  const char* id;
  const char* config;
  const char* rootKey;
};

// Both tables are tested on every system: only the choice between them depends on the build.
TEST(JsonClientPlaces, InstallWritesWhereTheAppReads) {
  const PlaceCase CASES[] = {
      {ClientOS::linux, "claude-desktop", ".config/Claude/claude_desktop_config.json",
       "mcpServers"},
      {ClientOS::linux, "cursor", ".cursor/mcp.json", "mcpServers"},
      {ClientOS::linux, "vscode", ".config/Code/User/mcp.json", "servers"},
      {ClientOS::linux, "windsurf", ".codeium/windsurf/mcp_config.json", "mcpServers"},
      {ClientOS::macOS, "claude-desktop",
       "Library/Application Support/Claude/claude_desktop_config.json", "mcpServers"},
      {ClientOS::macOS, "cursor", ".cursor/mcp.json", "mcpServers"},
      {ClientOS::macOS, "vscode", "Library/Application Support/Code/User/mcp.json", "servers"},
      {ClientOS::macOS, "windsurf", ".codeium/windsurf/mcp_config.json", "mcpServers"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(std::string(c.id) + (c.os == ClientOS::linux ? " on Linux" : " on macOS"));
    ScratchHome home;
    const JSONClient client(jsonClientFields(c.os, c.id));
    client.install(ENTRY);
    const auto text = home.read(c.config);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with(std::string("{\n  \"") + c.rootKey + "\": {\n")) << *text;
    EXPECT_EQ(text->find("\"type\": \"stdio\"") != std::string::npos,
              std::string(c.id) == "vscode");
    EXPECT_EQ(client.status(ENTRY), ClientStatus::connected());
  }
}

struct InstalledCase {
  const char* id;
  const char* folder;    // relative to the home
  const char* launcher;  // put into a directory on PATH
};

class LinuxInstalled : public ::testing::TestWithParam<InstalledCase> {
 protected:
  // A real user's run: HOME is the scratch folder and PATH holds only its bin.
  ScratchHome home{HomeVariable::userHome};
};

TEST_P(LinuxInstalled, FolderOrLauncherShowsTheApp) {
  const auto& c = GetParam();
  home.env().set("PATH", home.path("bin"));
  const JSONClient client(jsonClientFields(ClientOS::linux, c.id));
  if (client.isInstalled())
    GTEST_SKIP() << c.id << " is installed on this machine itself, so no trace cannot be tried";
  EXPECT_EQ(client.status(ENTRY), ClientStatus::notInstalled());

  home.write(std::string("bin/") + c.launcher, "#!/bin/sh\n");
  home.chmod(std::string("bin/") + c.launcher, 0644);
  EXPECT_FALSE(client.isInstalled()) << "a launcher that cannot be run";
  home.chmod(std::string("bin/") + c.launcher, 0755);
  EXPECT_TRUE(client.isInstalled());
  EXPECT_EQ(client.status(ENTRY), ClientStatus::notConnected());
  // Under a scratch home the user's own launchers do not count, as with the tools.
  home.env().set("CORVANE_MCP_HOME", home.root());
  EXPECT_FALSE(client.isInstalled());

  home.makeDirectory(c.folder);
  EXPECT_TRUE(client.isInstalled());
}

INSTANTIATE_TEST_SUITE_P(
    Apps, LinuxInstalled,
    ::testing::Values(InstalledCase{"claude-desktop", ".config/Claude", "claude-desktop"},
                      InstalledCase{"cursor", ".cursor", "cursor"},
                      InstalledCase{"vscode", ".config/Code", "code"},
                      InstalledCase{"windsurf", ".codeium/windsurf", "windsurf"}),
    [](const auto& info) { return caseName(info.param.id); });

}  // namespace
}  // namespace corvane::testing
