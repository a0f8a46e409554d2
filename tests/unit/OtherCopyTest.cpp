// Which copy of the program an entry or PATH names: links to this copy are this copy, and a
// build folder's copy beside an installed one is pointed out when connecting.

#include <gtest/gtest.h>

#include <filesystem>

#include "ScratchHome.hpp"
#include "clients/command/ClientModel.hpp"
#include "clients/command/OtherCopy.hpp"

namespace corvane::testing {
namespace {

class Copies : public ::testing::Test {
 protected:
  void SetUp() override {
    home.write("build/CMakeCache.txt", "");
    program("build/corvane-mcp");
    self = std::filesystem::canonical(home.path("build/corvane-mcp")).string();
  }
  void program(const std::string& relative, unsigned mode = 0755) {
    home.write(relative, "#!/bin/sh\n");
    home.chmod(relative, mode);
  }
  void link(const std::string& target, const std::string& relative) {
    home.makeDirectory(std::filesystem::path(relative).parent_path().string());
    std::filesystem::create_symlink(target, home.path(relative));
  }
  ScratchHome home;
  std::string self;
};

TEST_F(Copies, AnEntryNamesThisProgramByItsPathOrALinkToIt) {
  link(self, "usr/bin/corvane-mcp");
  program("other/corvane-mcp");
  const struct {
    std::string written;
    bool same;
  } CASES[] = {
      {self, true},
      {home.path("usr/bin/corvane-mcp"), true},
      {home.path("other/corvane-mcp"), false},
      {home.path("missing/corvane-mcp"), false},
      {"corvane-mcp", false},
      {"", false},
  };
  for (const auto& c : CASES) EXPECT_EQ(isThisProgram(c.written, self), c.same) << c.written;
}

TEST_F(Copies, ThePathsInstalledCopy) {
  program("usr/local/bin/corvane-mcp");
  program("plain/corvane-mcp", 0644);
  link(self, "linked/corvane-mcp");
  link(home.path("usr/local/bin/corvane-mcp"), "usr/bin/corvane-mcp");
  home.write("other-build/CMakeCache.txt", "");
  program("other-build/corvane-mcp");
  const std::string installed = home.path("usr/local/bin/corvane-mcp");
  const struct {
    const char* what;
    std::optional<std::string> path;  // "@" stands for the scratch root
    std::optional<std::string> found;
  } CASES[] = {
      {"unset", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt},
      {"this copy and links to it", "@/build:@/linked", std::nullopt},
      {"not executable, another build", "@/plain:@/other-build", std::nullopt},
      {"installed after this copy", "@/build:@/plain:@/usr/local/bin", installed},
      {"a link to the installed copy is named as found", "@/usr/bin:@/usr/local/bin",
       home.path("usr/bin/corvane-mcp")},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.what);
    std::string path = c.path.value_or("");
    for (size_t at = path.find('@'); at != std::string::npos; at = path.find('@'))
      path.replace(at, 1, home.root());
    EXPECT_EQ(installedCopyOnPath(self, c.path ? path.c_str() : nullptr), c.found);
  }
}

TEST_F(Copies, TheNoteOnlyForABuildFolderCopyWithAnotherOnPath) {
  program("usr/bin/corvane-mcp");
  const std::string path = home.path("usr/bin");
  EXPECT_EQ(otherCopyNote(self, path.c_str(), "cursor"),
            (std::vector<std::string>{
                "This is the copy in the build folder " + home.path("build") +
                    "; the apps will start it from there.",
                "Another copy is installed at " + path + "/corvane-mcp; to connect that one "
                "instead, run: " + path + "/corvane-mcp --install cursor"}));
  EXPECT_EQ(otherCopyNote(self, nullptr, "cursor"), std::vector<std::string>{});
  const std::string installed = std::filesystem::canonical(path + "/corvane-mcp").string();
  EXPECT_EQ(otherCopyNote(installed, home.path("build").c_str(), "all"),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace corvane::testing
