// Starting the setup window where it cannot open: without its module beside the executable,
// with a FIFO in its place (beside it, or in an installed tree's lib/corvane-mcp/), and without
// a display. Each time one line on standard error says why, and the status is 1.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "ScratchHome.hpp"
#include "Subprocess.hpp"

namespace corvane::testing {
namespace {

// The last line written to standard error, without its line feed.
std::string lastLine(const std::string& err) {
  std::string text = err;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

TEST(SetupStart, MissingModuleIsOneLine) {
  ScratchHome home;
  const std::string program = home.placeProgram(binaryPath(), "bin/corvane-mcp");
  const auto r = runToEnd({program, "--setup"}, "", {{"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(r.status, 1);
  const std::string line = lastLine(r.err);
  EXPECT_TRUE(line.starts_with("corvane-mcp: cannot open the setup window: its module could not be "
                               "loaded (" + home.path("bin/corvane-setup.so")))
      << line;
  EXPECT_EQ(r.out, "");
}

// The loader's own open would wait for a writer on a FIFO and --setup would never end. In an
// installed tree (bin/ and lib/corvane-mcp/) the module is looked for in lib/, even with a file
// of its name beside the executable: the refusal names the path that was tried.
TEST(SetupStart, ModuleThatIsAFifoIsRefusedAtOnce) {
  for (const bool installed : {false, true}) {
    ScratchHome home;
    const std::string program = home.placeProgram(binaryPath(), "bin/corvane-mcp");
    const std::string beside = home.path("bin/corvane-setup.so");
    ASSERT_EQ(mkfifo(beside.c_str(), 0600), 0);
    std::string module = beside;
    if (installed) {
      std::filesystem::create_directories(home.path("lib/corvane-mcp"));
      module = home.path("lib/corvane-mcp/corvane-setup.so");
      ASSERT_EQ(mkfifo(module.c_str(), 0600), 0);
    }
    Subprocess setup({program, "--setup"}, {{"QT_QPA_PLATFORM", "offscreen"}});
    const auto r = setup.wait(std::chrono::seconds(10));
    EXPECT_EQ(r.signal, 0) << "still waiting on the FIFO";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lastLine(r.err), "corvane-mcp: cannot open the setup window: its module could not "
                               "be loaded (" + module + " is a FIFO, not a regular file)");
    EXPECT_EQ(r.out, "");
  }
}

TEST(SetupStart, NoDisplayIsOneLine) {
  if (!std::filesystem::exists(std::filesystem::path(binaryPath()).parent_path() / "corvane-setup.so"))
    GTEST_SKIP() << "this build has no setup window module";
  const auto r = runToEnd({binaryPath(), "--setup"}, "",
                          {{"DISPLAY", std::nullopt},
                           {"WAYLAND_DISPLAY", std::nullopt},
                           {"QT_QPA_PLATFORM", std::nullopt}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(lastLine(r.err),
            "corvane-mcp: the setup window needs a display, and there is none (DISPLAY is not "
            "set). Run it in a desktop session, set DISPLAY to a running X server, or set "
            "QT_QPA_PLATFORM=offscreen to draw it without a screen.");
}

}  // namespace
}  // namespace corvane::testing
