// A termination signal in the middle of a tool call: the clock is interrupted after a given
// number of events, as the shutdown does. A call finishes the stroke under way without pausing,
// sends nothing more, releases every modifier and button it holds and answers how far it got.

#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "platform/PlatformWrapper.hpp"

namespace corvane::testing {
namespace {

// The simulated desktop, with its clock interrupted once `after` events have been posted.
class InterruptAfterEvents final : public PlatformWrapper, public Events {
 public:
  InterruptAfterEvents(sim::SimDesktop& desktop, int after)
      : PlatformWrapper(desktop), left_(after) {}

  Events& events() override { return *this; }
  // Counts again from now.
  void interruptAfter(int after) { left_ = after; }

  bool postToPid(Pid pid, const Event& event) override {
    return counted(inner().events().postToPid(pid, event));
  }
  bool postToSystem(const Event& event) override {
    return counted(inner().events().postToSystem(event));
  }
  void warpCursor(Point point) override { inner().events().warpCursor(point); }

 private:
  bool counted(bool posted) {
    if (posted && --left_ == 0) inner().clock().interrupt();
    return posted;
  }
  int left_;
};

struct CutShortCase {
  const char* name;
  const char* window;
  const char* tool;
  JSON arguments;
  int interruptAfter;  // events posted by the call itself
  std::string answer;
  std::vector<Posted> sent;
};

void PrintTo(const CutShortCase& c, std::ostream* os) { *os << c.name; }

class CutShortByShutdown : public ToolFixture,
                           public ::testing::WithParamInterface<CutShortCase> {
 protected:
  void SetUp() override {
    scenario = sim::demoScenario();
    settings.keyDelay = Seconds{0.5};  // pauses long enough to show that none is waited out
  }
};

TEST_P(CutShortByShutdown, StopsBetweenEventsAndLetsGoOfEverything) {
  const CutShortCase& c = GetParam();
  EngineFixture::start();
  // Listing and selecting send no events, so the count is the call's own.
  InterruptAfterEvents platform(*desktop, c.interruptAfter);
  engine = std::make_unique<Engine>(platform, settings,
                                    [this](std::string_view line) { logLines.emplace_back(line); });
  serve();
  ok("list_windows");
  ok("select_window", JSON::object({{"window_id", c.window}}));
  const size_t from = mark();
  logLines.clear();

  EXPECT_EQ(fails(c.tool, c.arguments), c.answer);
  EXPECT_EQ(posted(from), c.sent);
  EXPECT_EQ(logLines, std::vector<std::string>{c.answer});
  // Nothing waited: the rest of the call went out at the moment of the interruption.
  const auto times = timesOf("post", "op", "post", from);
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times.front(), times.back()) << "a pause was waited out after the interruption";
}

INSTANTIATE_TEST_SUITE_P(
    Tools, CutShortByShutdown,
    ::testing::Values(
        CutShortCase{"typing, interrupted between a key's down and up", "w1", "type_text",
                     JSON::object({{"text", "abc"}}), 1,
                     "Typing in Text Editor was cut short by shutdown after 1 of 3 characters; "
                     "every key and modifier was released.",
                     concat({stroke(0), releaseSweep()})},
        CutShortCase{"a chord, interrupted with its modifier down", "w1", "press_keys",
                     JSON::object({{"keys", JSON::array({"cmd+a", "b"})}, {"repeat", 3}}), 2,
                     "Pressing keys in Text Editor was cut short by shutdown after 1 of 6 key "
                     "presses; every key and modifier was released.",
                     concat({stroke(0, {"cmd"}), releaseSweep()})},
        CutShortCase{"a long hold", "w1", "hold_key",
                     JSON::object({{"key", "a"}, {"duration_ms", 10000}, {"modifiers", JSON::array({"shift"})}}), 2,
                     "Holding a in Text Editor was cut short by shutdown before 10000 ms had "
                     "passed; every key and modifier was released.",
                     concat({stroke(0, {"shift"}), releaseSweep()})},
        CutShortCase{"the launch sequence, after Home", "w2", "launch_ios_app",
                     JSON::object({{"app_name", "Maps"}, {"settle_ms", 5000}}), 7,
                     "The launch sequence in Corvane was cut short by shutdown; every key and "
                     "modifier was released.",
                     concat({releaseSweep(), stroke(4, {"cmd"}), releaseSweep()})}));

class PointerUnderShutdown : public ToolFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override { scenario = sim::demoScenario(); }
};

TEST_P(PointerUnderShutdown, ADragStopsBetweenMovesAndReleasesItsButton) {
  EngineFixture::start();
  InterruptAfterEvents platform(*desktop, -1);
  engine = std::make_unique<Engine>(platform, settings,
                                    [this](std::string_view line) { logLines.emplace_back(line); });
  serve();
  ok("list_windows");
  ok("select_window", JSON::object({{"window_id", GetParam()}}));  // the phone's chord counts
  const size_t from = mark();
  platform.interruptAfter(2);  // the press and the first move

  const std::string answer = fails(
      "drag_mouse", JSON::object({{"path", JSON::array({JSON::array({400, 0})})},
                                  {"gap_ms", 1000}, {"press_ms", 0}, {"dwell_ms", 5000}}));
  EXPECT_TRUE(answer.starts_with("Dragging in ")) << answer;
  EXPECT_TRUE(answer.ends_with(" was cut short by shutdown after 1 step(s), in segment 1 of 1; "
                               "the button was released."))
      << answer;
  std::vector<double> times;
  const auto posts = mousePosts(from, &times);
  ASSERT_EQ(posts.size(), 3u) << "the press, one move and the release; none of the other 49";
  EXPECT_TRUE(posts.back().type == 2) << "the button came up";
  EXPECT_EQ(times[1], times.back()) << "a pause was waited out after the interruption";
}

INSTANTIATE_TEST_SUITE_P(EditorAndPhone, PointerUnderShutdown, ::testing::Values("w1", "w2"));

}  // namespace
}  // namespace corvane::testing
