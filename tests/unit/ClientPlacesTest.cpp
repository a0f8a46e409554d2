// Where AI-app connections look: the home directory and its override, path joining, the
// executable's install location, the search for an app's command-line tool, and the status
// labels shown to the user.

#include <gtest/gtest.h>

#include "ScratchHome.hpp"
#include "clients/command/ClientModel.hpp"
#include "clients/files/FindExecutable.hpp"
#include "clients/files/Home.hpp"
#include "clients/command/InstallLocation.hpp"
#include "clients/jsonapps/JsonClient.hpp"

namespace corvane::testing {
namespace {

TEST(Home, OverrideWinsEvenWhenEmpty) {
  ScopedEnv env;
  env.set("HOME", "/home/u");
  env.set("CORVANE_MCP_HOME", std::nullopt);
  EXPECT_EQ(Home::path(), "/home/u");
  EXPECT_FALSE(Home::isOverridden());

  env.set("CORVANE_MCP_HOME", "/scratch");
  EXPECT_EQ(Home::path(), "/scratch");
  EXPECT_TRUE(Home::isOverridden());

  env.set("CORVANE_MCP_HOME", "");
  EXPECT_EQ(Home::path(), "");
  EXPECT_TRUE(Home::isOverridden());
}

TEST(Home, ConfigurationPathsFollowTheHome) {
  ScopedEnv env;
  const JSONClient cursor({.id = "cursor", .name = "Cursor",
                           .installations = {{{Place::Base::home, ".cursor/mcp.json"}, {}}},
                           .rootKey = "mcpServers", .includeType = false, .restartHint = ""});
  env.set("CORVANE_MCP_HOME", "/scratch/");
  EXPECT_EQ(cursor.configFile(), "/scratch/.cursor/mcp.json");
  env.set("CORVANE_MCP_HOME", "");
  EXPECT_EQ(cursor.configFile(), ".cursor/mcp.json");
}

TEST(JoinPath, OneSlashBetweenParts) {
  const struct {
    const char* first;
    const char* second;
    const char* joined;
  } CASES[] = {
      {"/Users/u", ".cursor/mcp.json", "/Users/u/.cursor/mcp.json"},
      {"/Users/u/", ".cursor", "/Users/u/.cursor"},
      {"/Users/u/", "/bin", "/Users/u/bin"},
      {"/", "usr", "/usr"},
      {"", ".codex/config.toml", ".codex/config.toml"},
      {"relative", "x", "relative/x"},
  };
  for (const auto& c : CASES) EXPECT_EQ(joinPath(c.first, c.second), c.joined) << c.first;
}

TEST(InstallLocation, ApplicationsFolders) {
  const struct {
    const char* executable;
    bool inApplications;
  } CASES[] = {
      {"/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP", true},
      {"/Users/u/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP", true},
      {"/Users/u/ApplicationsOld/CorvaneMCP", false},
      {"/ApplicationsOld/CorvaneMCP", false},
      {"/Users/other/Applications/CorvaneMCP", false},
      {"/Users/u/Downloads/CorvaneMCP", false},
  };
  for (const auto& c : CASES)
    EXPECT_EQ(isInApplicationsPath(c.executable, "/Users/u"), c.inApplications) << c.executable;
  EXPECT_TRUE(isInApplicationsPath("/Users/u/Applications/x", "/Users/u/"));
}

TEST(InstallLocation, TranslocatedCopies) {
  EXPECT_TRUE(isTranslocatedPath(
      "/private/var/folders/x/AppTranslocation/1A2B/d/CorvaneMCP.app/Contents/MacOS/CorvaneMCP"));
  EXPECT_TRUE(isTranslocatedPath("/Applications/AppTranslocation/CorvaneMCP"));
  EXPECT_FALSE(isTranslocatedPath("/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP"));
  EXPECT_FALSE(isTranslocatedPath("/tmp/MyAppTranslocation/CorvaneMCP"));
}

// Made in a scratch folder: the packages' layout, a CMake build folder, and lookalikes.
TEST(InstallLocation, InstalledBuildFolderOrElsewhere) {
  ScratchHome root;
  root.makeDirectory("usr/lib/corvane-mcp");
  root.write("build/CMakeCache.txt", "");
  root.makeDirectory("copy/CMakeCache.txt");  // a folder of that name is no build folder
  root.write("lib/corvane-mcp", "");          // nor is a file of the module folder's name
  const struct {
    const char* executable;
    InstallKind kind;
  } CASES[] = {
      {"usr/bin/corvane-mcp", InstallKind::installed},
      {"build/corvane-mcp", InstallKind::buildFolder},
      {"copy/corvane-mcp", InstallKind::elsewhere},
      {"bin/corvane-mcp", InstallKind::elsewhere},
      {"missing/corvane-mcp", InstallKind::elsewhere},
  };
  for (const auto& c : CASES) EXPECT_EQ(installKind(root.path(c.executable)), c.kind) << c.executable;
}

TEST(FindExecutable, SearchOrder) {
  const std::vector<std::string> fixed{"/h/.local/bin", "/h/.claude/local", "/h/.npm-global/bin",
                                       "/opt/homebrew/bin", "/usr/local/bin", "/usr/bin"};
  const struct {
    const char* path;  // null: PATH unset
    std::vector<std::string> added;
  } CASES[] = {
      {nullptr, {}},
      {"", {}},
      {"/a:/b", {"/a", "/b"}},
      {":/a::/b:", {"/a", "/b"}},
      {"/usr/bin:/a", {"/usr/bin", "/a"}},
  };
  for (const auto& c : CASES) {
    std::vector<std::string> expected = fixed;
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    EXPECT_EQ(executableSearchDirectories("/h", c.path), expected) << (c.path ? c.path : "unset");
  }
}

const std::string TOOL = "corvane-fake-tool";

class FindExecutableIn : public ::testing::Test {
 protected:
  // A file called TOOL in `directory`, with the given permission bits.
  void tool(const std::string& directory, unsigned mode) {
    home.write(directory + "/" + TOOL, "#!/bin/sh\n");
    home.chmod(directory + "/" + TOOL, mode);
  }
  std::vector<std::string> dirs(std::initializer_list<const char*> relative) {
    std::vector<std::string> out;
    for (const char* r : relative) out.push_back(home.path(r));
    return out;
  }
  ScratchHome home;
};

TEST_F(FindExecutableIn, FirstExecutableFileWins) {
  tool("first", 0755);
  tool("second", 0755);
  EXPECT_EQ(findExecutableIn(TOOL, dirs({"missing", "second", "first"})),
            home.path("second/" + TOOL));
}

TEST_F(FindExecutableIn, SkipsWhatCannotBeRun) {
  tool("plain", 0644);
  home.makeDirectory("directory/" + TOOL);
  tool("last", 0700);
  EXPECT_EQ(findExecutableIn(TOOL, dirs({"plain", "directory", "last"})),
            home.path("last/" + TOOL));
  EXPECT_EQ(findExecutableIn(TOOL, dirs({"plain", "directory"})), std::nullopt);
}

TEST_F(FindExecutableIn, HomeToolsBeforePath) {
  tool(".local/bin", 0755);
  tool("onpath", 0755);
  home.env().set("CORVANE_MCP_HOME", std::nullopt);
  home.env().set("HOME", home.root());
  home.env().set("PATH", home.path("onpath"));
  EXPECT_EQ(findExecutable(TOOL), home.path(".local/bin/" + TOOL));
}

TEST_F(FindExecutableIn, NothingWhileTheHomeIsOverridden) {
  tool("onpath", 0755);
  home.env().set("PATH", home.path("onpath"));
  home.env().set("CORVANE_MCP_HOME", home.root());
  EXPECT_EQ(findExecutable(TOOL), std::nullopt);
  home.env().set("CORVANE_MCP_HOME", std::nullopt);
  EXPECT_EQ(findExecutable(TOOL), home.path("onpath/" + TOOL));
}

TEST(ClientStatus, LabelsAndEquality) {
  const struct {
    ClientStatus status;
    const char* label;
  } CASES[] = {
      {ClientStatus::unreadable("mcp.json is broken"), "Can't read its config: mcp.json is broken"},
      {ClientStatus::unreadable(""), "Can't read its config: "},
      {ClientStatus::notInstalled(), "Not installed"},
      {ClientStatus::notConnected(), "Not connected"},
      {ClientStatus::connected(), "Connected"},
      {ClientStatus::connectedElsewhere(), "Connected to a different copy"},
  };
  for (const auto& c : CASES) EXPECT_EQ(c.status.label(), c.label);
  EXPECT_EQ(ClientStatus::unreadable("a"), ClientStatus::unreadable("a"));
  EXPECT_NE(ClientStatus::unreadable("a"), ClientStatus::unreadable("b"));
  EXPECT_NE(ClientStatus::connected(), ClientStatus::connectedElsewhere());
}

TEST(ClientStatus, CombinedOverFilesShowsWhatNeedsAttention) {
  const ClientStatus sim = ClientStatus::connected({"CORVANE_MCP_PLATFORM=sim"});
  const ClientStatus broken = ClientStatus::unreadable("b");
  const struct {
    std::vector<ClientStatus> files;
    ClientStatus combined;
  } CASES[] = {
      {{}, ClientStatus::notInstalled()},
      {{ClientStatus::notInstalled()}, ClientStatus::notInstalled()},
      {{sim, ClientStatus::connected()}, sim},
      {{sim, ClientStatus::notConnected()}, ClientStatus::notConnected()},
      {{ClientStatus::notConnected(), ClientStatus::connectedElsewhere()},
       ClientStatus::connectedElsewhere()},
      {{ClientStatus::connectedElsewhere(), broken}, broken},
  };
  for (const auto& c : CASES) {
    std::vector<FileStatus> files;
    for (const ClientStatus& status : c.files) files.push_back({"/f", status});
    EXPECT_EQ(combinedStatus(files), c.combined) << files.size();
  }
}

}  // namespace
}  // namespace corvane::testing
