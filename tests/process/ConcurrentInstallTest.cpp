// Two runs of the executable editing one file at the same moment. Cursor's and VS Code's
// configuration paths are linked to the same file here, so each run adds its own member; before
// the lock, one run's member was regularly lost while both reported success.

#include <gtest/gtest.h>

#include <filesystem>

#include "AppPlaces.hpp"
#include "ScratchHome.hpp"
#include "Subprocess.hpp"

namespace corvane::testing {
namespace {

TEST(ConcurrentInstall, NeitherEditIsLost) {
  ScratchHome home;
  const std::string cursor = ".cursor/mcp.json";
  const std::string vscode = VSCODE_CONFIG;
  home.makeDirectory(".cursor");
  home.makeDirectory(std::filesystem::path(vscode).parent_path().string());
  std::filesystem::create_symlink(home.path("shared.json"), home.path(cursor));
  std::filesystem::create_symlink(home.path("shared.json"), home.path(vscode));
  // PATH without an installed copy, which --install would point out beside the build folder.
  const std::map<std::string, std::optional<std::string>> env{{"CORVANE_MCP_HOME", home.root()},
                                                              {"PATH", home.path("bin")}};

  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    home.write("shared.json", "{}");
    Subprocess first({binaryPath(), "--install", "cursor"}, env);
    Subprocess second({binaryPath(), "--install", "vscode"}, env);
    const ExitResult a = first.wait();
    const ExitResult b = second.wait();
    EXPECT_EQ(a.out, "Connected Cursor. Restart Cursor to load it.\n");
    EXPECT_EQ(b.out, "Connected VS Code. Reload the VS Code window to load it.\n");
    const std::string text = home.read("shared.json").value_or("");
    EXPECT_NE(text.find("\"mcpServers\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"servers\""), std::string::npos) << text;
    EXPECT_FALSE(home.exists("shared.json.corvane-mcp-lock"));
  }
}

}  // namespace
}  // namespace corvane::testing
