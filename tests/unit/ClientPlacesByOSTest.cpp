// The places of the JSON-configured apps on each operating system, how an app is recognised as
// installed on Linux, and the apps' own variables that move their configuration folders.

#include <gtest/gtest.h>

#include "ScratchHome.hpp"
#include "clients/claudecode/ClaudeCodeClient.hpp"
#include "clients/codex/CodexClient.hpp"
#include "clients/jsonapps/JsonClient.hpp"
#include "clients/jsonapps/JsonClientPlaces.hpp"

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

// CODEX_HOME and CLAUDE_CONFIG_DIR move the apps' files; a scratch home overrides both, and an
// empty value counts as unset, as the tools themselves read it.
struct FolderCase {
  const char* what;
  std::optional<std::string> variable;  // relative to the scratch root
  bool overridden;
  std::string codexFile;   // relative to the scratch root
  std::string claudeFile;  // relative to the scratch root
};

class AppFolders : public ::testing::TestWithParam<FolderCase> {
 protected:
  ScratchHome home{HomeVariable::userHome};
};

TEST_P(AppFolders, StatusInstallAndUninstallUseTheMovedFile) {
  const auto& c = GetParam();
  home.env().set("PATH", home.path("bin"));
  const std::optional<std::string> value =
      c.variable ? std::optional(c.variable->empty() ? "" : home.path(*c.variable))
                 : std::nullopt;
  home.env().set("CODEX_HOME", value);
  home.env().set("CLAUDE_CONFIG_DIR", value);
  if (c.overridden) home.env().set("CORVANE_MCP_HOME", home.root());

  // The usual places hold something that must be neither read nor changed once they moved.
  const bool moved = c.codexFile != ".codex/config.toml";
  const std::string elsewhere = R"({"mcpServers": {"corvane-mcp": {"command": "/x"}}})";
  if (moved) {
    home.write(".codex/config.toml", "model = \"o3\"\n");
    home.write(".claude.json", elsewhere);
  }

  const CodexClient codex;
  EXPECT_EQ(codex.configFile(), home.path(c.codexFile));
  EXPECT_EQ(codex.status(ENTRY), ClientStatus::notInstalled());
  codex.install(ENTRY);
  EXPECT_NE(home.read(c.codexFile).value_or("").find(ENTRY.command), std::string::npos);
  EXPECT_EQ(codex.status(ENTRY), ClientStatus::connected());
  codex.uninstall();
  EXPECT_EQ(home.read(c.codexFile), "");
  EXPECT_EQ(codex.status(ENTRY), ClientStatus::notConnected());
  if (moved) {
    EXPECT_EQ(home.read(".codex/config.toml"), "model = \"o3\"\n");
  }

  const ClaudeCodeClient claude;
  EXPECT_EQ(claude.status(ENTRY), ClientStatus::notInstalled());
  home.write(c.claudeFile, R"({"mcpServers": {"corvane-mcp": {"command": ")" + ENTRY.command +
                               R"("}}})");
  EXPECT_EQ(claude.status(ENTRY), ClientStatus::connected());
}

INSTANTIATE_TEST_SUITE_P(
    Variables, AppFolders,
    ::testing::Values(
        FolderCase{"unset", std::nullopt, false, ".codex/config.toml", ".claude.json"},
        FolderCase{"empty", "", false, ".codex/config.toml", ".claude.json"},
        FolderCase{"set", "apps/conf", false, "apps/conf/config.toml", "apps/conf/.claude.json"},
        FolderCase{"set under a scratch home", "apps/conf", true, ".codex/config.toml",
                   ".claude.json"}),
    [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace corvane::testing
