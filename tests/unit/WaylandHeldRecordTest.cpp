// The record of buttons a Wayland run holds, as the next run reads it from the runtime
// directory: only this user's plain files named like records, of runs that ended, on the same
// display; anything else there is left alone.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/wayland/WaylandHeldRecord.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using wayland::WaylandHeldRecord;

// A pid above any the kernel hands out, so it never runs.
constexpr const char* DEAD_PID = "2147480000";
constexpr const char* DISPLAY = "wayland-9";

class ScratchRuntimeDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cvmcp-held-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  void put(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write);
  }

  fs::path dir;
};

struct LeftFile {
  const char* name;
  std::string file;  // under the runtime directory; empty for a record of a dead run
  std::string text;
  std::set<std::uint32_t> taken;
  bool removed;
};

std::string dead() { return std::string("corvane-mcp-held-") + DEAD_PID; }

std::vector<LeftFile> leftFiles() {
  return {
      {"DeadRunOnThisDisplay", dead(), "display wayland-9\nbutton 272\nbutton 274\n", {BTN_LEFT, BTN_MIDDLE}, true},
      {"DeadRunOnAnotherDisplay", dead(), "display wayland-1\nbutton 272\n", {}, false},
      {"LiveRun", "corvane-mcp-held-" + std::to_string(getppid()), "display wayland-9\nbutton 272\n", {}, false},
      {"LinesThatAreNotButtons", dead(),
       "display wayland-9\nbutton 272\nbutton 1\nbutton 65808\nbutton x\nkey 30\nbutton 273junk\n\n",
       {BTN_LEFT}, true},
      {"NoDisplayLine", dead(), "button 272\n", {}, false},
      {"NotARecordsName", "corvane-mcp-held-12ab", "display wayland-9\nbutton 272\n", {}, false},
      {"PidZero", "corvane-mcp-held-0", "display wayland-9\nbutton 272\n", {}, false},
      {"TooLarge", dead(), "display wayland-9\n" + std::string(5000, '\n') + "button 272\n", {}, false},
  };
}

class LeftRecords : public ScratchRuntimeDir, public ::testing::WithParamInterface<LeftFile> {};

TEST_P(LeftRecords, AreTakenOnlyWhenTheyAreAnEndedRunsOnThisDisplay) {
  const LeftFile& c = GetParam();
  put(c.file, c.text);
  const WaylandHeldRecord record(dir.string(), DISPLAY);
  const auto abandoned = record.takeAbandoned();
  EXPECT_EQ(abandoned.buttons, c.taken);
  EXPECT_EQ(!fs::exists(dir / c.file), c.removed);
  if (c.removed) EXPECT_EQ(abandoned.pids, std::vector<unsigned long>{2147480000});
}

INSTANTIATE_TEST_SUITE_P(RuntimeDirectory, LeftRecords, ::testing::ValuesIn(leftFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// A crashed server's record is read while its parent has not collected it yet.
TEST_F(ScratchRuntimeDir, ARunThatEndedButIsNotYetCollectedNoLongerRuns) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);  // a zombie now
  put("corvane-mcp-held-" + std::to_string(child), "display wayland-9\nbutton 272\n");
  const auto abandoned = WaylandHeldRecord(dir.string(), DISPLAY).takeAbandoned();
  waitpid(child, nullptr, 0);
  EXPECT_EQ(abandoned.buttons, std::set<std::uint32_t>{BTN_LEFT});
}

TEST_F(ScratchRuntimeDir, ALinkNamedLikeARecordIsNotFollowed) {
  put("elsewhere", "display wayland-9\nbutton 272\n");
  fs::create_symlink(dir / "elsewhere", dir / dead());
  const WaylandHeldRecord record(dir.string(), DISPLAY);
  EXPECT_TRUE(record.takeAbandoned().buttons.empty());
  EXPECT_TRUE(fs::exists(dir / "elsewhere"));
}

TEST_F(ScratchRuntimeDir, ARunsOwnRecordIsPrivateAndGoesWhenNothingIsHeld) {
  WaylandHeldRecord record(dir.string(), DISPLAY);
  const fs::path file = dir / ("corvane-mcp-held-" + std::to_string(getpid()));
  record.write({BTN_LEFT});
  ASSERT_TRUE(fs::exists(file));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A record with our own pid is a dead run's whose pid came round again.
  EXPECT_EQ(WaylandHeldRecord(dir.string(), DISPLAY).takeAbandoned().buttons, std::set<std::uint32_t>{BTN_LEFT});
  record.write({BTN_LEFT, BTN_RIGHT});
  record.write({});
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::is_empty(dir)) << "a half-written record was left";
}

}  // namespace
}  // namespace corvane::testing
