// The simulated desktop's journal: what each operation writes, and the file form that process
// tests and the demo read.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "SimFixture.hpp"

namespace corvane::sim {
namespace {

TEST_F(SimFixture, PostedEventsAreJournaledWithTheMembersTheyHave) {
  Event typed = Event::keyDown(0, EventFlag::shift);
  typed.text = "é";
  events().postToPid(EDITOR, typed);
  events().postToPid(MIRROR, Event::mouse(EventType::mouseMoved, {110.5, 99.5}, 0));
  Event moved = Event::mouse(EventType::mouseMoved, {120, 90}, 0);
  moved.deltaX = 10;
  moved.deltaY = 0;
  events().postToPid(MIRROR, moved);
  Event click = Event::mouse(EventType::rightMouseDown, {295, 502}, 1);
  click.clickState = 2;
  events().postToSystem(click);
  Event wheel = Event::scroll(3, -1);
  wheel.location = Point{295, 502};
  events().postToSystem(wheel);

  const auto posts = lines("post");
  ASSERT_EQ(posts.size(), 5u);
  EXPECT_EQ(posts[0], JSON::object({{"t", 0}, {"op", "post"}, {"to", EDITOR}, {"type", 10},
                                    {"key", 0}, {"flags", 0x20000}, {"text", "é"}}));
  EXPECT_EQ(posts[1], JSON::object({{"t", 0}, {"op", "post"}, {"to", MIRROR}, {"type", 5},
                                    {"x", 110.5}, {"y", 99.5}, {"button", 0}}))
      << "delta fields that were never set are left out";
  EXPECT_EQ(*posts[2].find("dx"), JSON(10));
  EXPECT_EQ(*posts[2].find("dy"), JSON(0));
  EXPECT_EQ(posts[3], JSON::object({{"t", 0}, {"op", "post"}, {"to", "hid"}, {"type", 3},
                                    {"x", 295}, {"y", 502}, {"button", 1}, {"click", 2}}));
  EXPECT_EQ(posts[4], JSON::object({{"t", 0}, {"op", "post"}, {"to", "hid"}, {"type", 22},
                                    {"x", 295}, {"y", 502}, {"wheel1", 3}, {"wheel2", -1}}));
}

TEST_F(SimFixture, RefusedEventsAreNeitherPostedNorCounted) {
  scenario.refuseEvents = {"keyboard"};
  scenario.timeline.push_back(
      {.afterEvents = 1, .change = {.pid = MIRROR, .what = change::Quit{}}});
  EXPECT_FALSE(events().postToPid(MIRROR, Event::keyDown(0)));
  EXPECT_TRUE(lines("post").empty());
  EXPECT_TRUE(desk().windowServer().runningApp(MIRROR).has_value());
  EXPECT_TRUE(events().postToSystem(Event::scroll(1, 0)));
  EXPECT_FALSE(desk().windowServer().runningApp(MIRROR).has_value());
}

TEST_F(SimFixture, AccessibilityWritesAndActionsAreJournaledWithTheirOutcome) {
  ax().setAttribute(app(MIRROR), "AXFrontmost", true);
  ax().performAction(window(MIRROR, PHONE), "AXRaise");
  ax().setAttribute(window(MIRROR, PHONE), "AXPosition", Point{1, 2});
  ax().setAttribute(window(MIRROR, PHONE), "AXTitle", std::string("nope"));
  ax().performAction(app(MIRROR), "AXRaise");
  const auto sets = lines("axSet");
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0], JSON::object({{"t", 0}, {"op", "axSet"}, {"pid", MIRROR}, {"element", "app"},
                                   {"attribute", "AXFrontmost"}, {"value", true}, {"ok", true}}));
  EXPECT_EQ(*sets[1].find("value"), JSON::array({1, 2}));
  EXPECT_EQ(*sets[1].find("window"), JSON(PHONE));
  EXPECT_EQ(*sets[2].find("ok"), JSON(false));
  const auto actions = lines("axAction");
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0], JSON::object({{"t", 0}, {"op", "axAction"}, {"pid", MIRROR},
                                      {"element", "window"}, {"window", PHONE},
                                      {"action", "AXRaise"}, {"ok", true}}));
  EXPECT_EQ(*actions[1].find("ok"), JSON(false));
}

TEST_F(SimFixture, DesktopServicesAreJournaled) {
  desk().desktop().setPasteboardText("/usr/local/bin/corvane-mcp");
  desk().desktop().openURL("x-apple.systempreferences:com.apple.preference.security");
  events().warpCursor({std::nan(""), 3});
  EXPECT_EQ(desk().pasteboard(), "/usr/local/bin/corvane-mcp");
  EXPECT_EQ(*lines("pasteboard").at(0).find("text"), JSON("/usr/local/bin/corvane-mcp"));
  EXPECT_EQ(*lines("openURL").at(0).find("url"),
            JSON("x-apple.systempreferences:com.apple.preference.security"));
  EXPECT_EQ(*lines("warp").at(0).find("x"), JSON("nan")) << "a NaN still leaves a line";
  EXPECT_EQ(desk().cursor(), (Point{756, 491})) << "and does not move the cursor";
}

class JournalFile : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path); }
  std::vector<std::string> fileLines() {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::string path = std::filesystem::temp_directory_path() /
                     ("cvmcp-journal-" + std::to_string(getpid()) + ".jsonl");
};

TEST_F(JournalFile, LinesLeadWithTimeAndOpAndAreAppended) {
  SimOptions options;
  options.journalPath = path;
  {
    SimDesktop first(demoScenario(), options);
    first.clock().sleep(Seconds{0.25});
    first.events().warpCursor({1, 2});
  }
  {
    SimDesktop second(demoScenario(), options);
    second.events().postToPid(EDITOR, Event::keyDown(0));
  }
  const auto lines = fileLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[0].starts_with("{\"t\":0,\"op\":\"start\",")) << lines[0];
  EXPECT_EQ(lines[1], "{\"t\":0.25,\"op\":\"warp\",\"x\":1,\"y\":2}");
  EXPECT_TRUE(lines[2].starts_with("{\"t\":0,\"op\":\"start\",")) << "appended, never truncated";
  EXPECT_EQ(lines[3], "{\"t\":0,\"op\":\"post\",\"flags\":0,\"key\":0,\"to\":502,\"type\":10}");
  EXPECT_EQ(lines[4], "{\"t\":0,\"op\":\"document\",\"pid\":502,\"text\":\"a\",\"window\":\"Untitled\"}");
  for (const auto& line : lines) EXPECT_TRUE(readJSON(line, ReadMode::containerOnly)) << line;
}

TEST_F(JournalFile, AJournalThatCannotBeOpenedIsAnError) {
  SimOptions options;
  options.journalPath = "/nonexistent-directory/journal.jsonl";
  EXPECT_THROW(SimDesktop(demoScenario(), options), std::system_error);
}

}  // namespace
}  // namespace corvane::sim
