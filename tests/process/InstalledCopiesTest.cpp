// A developer's build beside an installed package: the build folder's copy connects itself and
// says how to connect the installed one instead; the package's copy then sees that entry as
// another copy's, and its own --install takes the entry over.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <filesystem>

#include "AppPlaces.hpp"
#include "ScratchHome.hpp"
#include "Subprocess.hpp"

namespace corvane::testing {
namespace {

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : path;
}

class InstalledCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    build = home.placeProgram(binaryPath(), "src/build/corvane-mcp");
    home.write("src/build/CMakeCache.txt", "");
    // As a package lays it out: the program in its own folder, a link to it on PATH.
    installed = realPath(home.placeProgram(binaryPath(), "usr/lib/corvane-mcp/corvane-mcp"));
    home.makeDirectory("usr/bin");
    std::filesystem::create_symlink(installed, home.path("usr/bin/corvane-mcp"));
    onPath = home.path("usr/bin/corvane-mcp");
    build = realPath(build);
  }
  ExitResult run(const std::string& program, std::vector<std::string> args,
                 const std::string& path) {
    args.insert(args.begin(), program);
    return runToEnd(args, "",
                    {{"CORVANE_MCP_HOME", home.root()},
                     {"PATH", path},
                     {"CORVANE_MCP_PLATFORM", std::nullopt},
                     {"CORVANE_MCP_CAPTURE_MAX_EDGE", std::nullopt},
                     {"CORVANE_MCP_CAPTURE_MAX_BYTES", std::nullopt}});
  }
  std::string cursorLine(const ExitResult& status) const {
    const size_t at = status.out.find("  cursor  ");
    return at == std::string::npos ? status.out
                                   : status.out.substr(at, status.out.find('\n', at) - at);
  }
  // The command of Cursor's entry.
  bool cursorStarts(const std::string& program) const {
    return home.read(CURSOR_CONFIG).value_or("").find("\"command\": \"" + program + "\"") !=
           std::string::npos;
  }
  ScratchHome home;
  std::string build;
  std::string installed;
  std::string onPath;
};

TEST_F(InstalledCopies, TheBuildFolderCopySaysHowToConnectTheInstalledOne) {
  const std::string path = home.path("usr/bin");
  auto r = run(build, {"--install", "cursor"}, path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Connected Cursor. Restart Cursor to load it.\n"
                   "This is the copy in the build folder " + realPath(home.path("src/build")) +
                       "; the apps will start it from there.\n"
                       "Another copy is installed at " + onPath +
                       "; to connect that one instead, run: " + onPath + " --install cursor\n");
  EXPECT_TRUE(cursorStarts(build));

  // Without an installed copy on PATH there is nothing to choose between.
  r = run(build, {"--install", "cursor"}, home.path("nothing"));
  EXPECT_EQ(r.out, "Connected Cursor. Restart Cursor to load it.\n");
  // Nor when the copy on PATH is this one, through a link.
  home.makeDirectory("dev/bin");
  std::filesystem::create_symlink(build, home.path("dev/bin/corvane-mcp"));
  r = run(build, {"--install", "cursor"}, home.path("dev/bin"));
  EXPECT_EQ(r.out, "Connected Cursor. Restart Cursor to load it.\n");
}

TEST_F(InstalledCopies, ThePackageSeesTheBuildsEntryAsAnotherCopyUntilItConnects) {
  const std::string path = home.path("usr/bin");
  ASSERT_EQ(run(build, {"--install", "cursor"}, path).status, 0);

  // Run by the name on PATH, as a user would; the entry records the program itself.
  auto status = run(onPath, {"--status"}, path);
  EXPECT_TRUE(status.out.starts_with("CorvaneMCP 2.1.5 at " + installed + "\n")) << status.out;
  EXPECT_EQ(cursorLine(status), "  cursor          Cursor          Connected to a different copy");

  const auto r = run(onPath, {"--install", "cursor"}, path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Connected Cursor. Restart Cursor to load it.\n");
  EXPECT_TRUE(cursorStarts(installed));
  EXPECT_EQ(cursorLine(run(onPath, {"--status"}, path)),
            "  cursor          Cursor          Connected");
  EXPECT_EQ(cursorLine(run(build, {"--status"}, path)),
            "  cursor          Cursor          Connected to a different copy");
}

// An entry that names the link on PATH starts the same program, so it counts as this copy's.
TEST_F(InstalledCopies, AnEntryThroughTheLinkIsThisCopys) {
  home.write(CURSOR_CONFIG,
             R"({"mcpServers": {"corvane-mcp": {"command": ")" + onPath + R"("}}})");
  EXPECT_EQ(cursorLine(run(onPath, {"--status"}, home.path("usr/bin"))),
            "  cursor          Cursor          Connected");
  EXPECT_EQ(cursorLine(run(build, {"--status"}, home.path("usr/bin"))),
            "  cursor          Cursor          Connected to a different copy");
}

}  // namespace
}  // namespace corvane::testing
