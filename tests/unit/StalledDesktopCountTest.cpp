// A desktop that stops answering in the middle of a call, whose backend posts without waiting
// (X): the answer counts only what the desktop confirmed handling, never what it never got.

#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "platform/PlatformWrapper.hpp"

namespace corvane::testing {
namespace {

// The simulated desktop behind a backend that confirms its posts as they are made until it
// stalls; the stall is noticed `noticedAfter` posts later (never, when 0: only the call's own
// confirmation at its end finds it).
class StallingDesktop final : public PlatformWrapper, public Events {
 public:
  explicit StallingDesktop(sim::SimDesktop& desktop) : PlatformWrapper(desktop) {}

  Events& events() override { return *this; }
  // From now: `answered` more posts are confirmed, then none.
  void stallAfter(std::uint64_t answered, std::uint64_t noticedAfter) {
    stallAt_ = made_ + answered;
    noticedAt_ = noticedAfter ? stallAt_ + noticedAfter : 0;
  }

  bool postToPid(Pid pid, const Event& event) override {
    counted();
    return inner().events().postToPid(pid, event);
  }
  bool postToSystem(const Event& event) override {
    counted();
    return inner().events().postToSystem(event);
  }
  void warpCursor(Point point) override { inner().events().warpCursor(point); }
  void watchTarget(Pid pid, const Element& window) override { inner().events().watchTarget(pid, window); }
  TargetLoss targetLoss() override {
    if (noticedAt_ && made_ >= noticedAt_) return TargetLoss::desktopLost;
    return inner().events().targetLoss();
  }
  bool confirmDelivered() override { return !stallAt_ || made_ <= stallAt_; }
  std::uint64_t postsMade() const override { return made_; }
  std::uint64_t postsConfirmed() const override { return confirmed_; }

 private:
  void counted() {
    ++made_;
    if (!stallAt_ || made_ <= stallAt_) confirmed_ = made_;
  }
  std::uint64_t made_ = 0, confirmed_ = 0, stallAt_ = 0, noticedAt_ = 0;
};

struct StallCase {
  const char* name;
  const char* tool;
  JSON arguments;
  std::uint64_t answered;      // posts of the call the desktop confirmed
  std::uint64_t noticedAfter;  // posts after the stall until it is noticed; 0: at the end
  std::string answer;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class StalledDesktop : public ToolFixture, public ::testing::WithParamInterface<StallCase> {
 protected:
  void SetUp() override {
    scenario = sim::demoScenario();
    settings.keyDelay = Seconds{0};
  }
};

// Each plain key is two posts, its down and its up.
TEST_P(StalledDesktop, AnswersCountOnlyWhatTheDesktopConfirmed) {
  const StallCase& c = GetParam();
  EngineFixture::start();
  StallingDesktop platform(*desktop);
  engine = std::make_unique<Engine>(platform, settings,
                                    [this](std::string_view line) { logLines.emplace_back(line); });
  serve();
  ok("list_windows");
  ok("select_window", JSON::object({{"window_id", "w1"}}));
  platform.stallAfter(c.answered, c.noticedAfter);
  EXPECT_EQ(fails(c.tool, c.arguments), c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, StalledDesktop,
    ::testing::Values(
        StallCase{"typing, the stall noticed two characters late", "type_text",
                  JSON::object({{"text", "abcdefgh"}}), 6, 4,
                  "Typing in Text Editor stopped after 3 of 8 characters: the desktop stopped "
                  "answering; nothing more was sent."},
        StallCase{"typing, the stall found by the closing confirmation", "type_text",
                  JSON::object({{"text", "abc"}}), 4, 0,
                  "Typing in Text Editor stopped after 2 characters: the desktop stopped "
                  "answering; nothing more was sent."},
        StallCase{"keys, the stall noticed two presses late", "press_keys",
                  JSON::object({{"keys", JSON::array({"a", "b"})}, {"repeat", 4}}), 6, 4,
                  "Pressing keys in Text Editor stopped after 3 of 8 key presses: the desktop "
                  "stopped answering; nothing more was sent."}));

}  // namespace
}  // namespace corvane::testing
