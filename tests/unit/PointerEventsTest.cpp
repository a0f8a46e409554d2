// Pointer events as the engine builds them: button names, window-relative points, absolute moves
// with their delta fields, relative moves and scrolls split into steps, and where each event is
// delivered.

#include <gtest/gtest.h>

#include <functional>

#include "EngineFixture.hpp"
#include "mcp/Tool.hpp"

namespace corvane::testing {
namespace {

constexpr Pid APP = 100;
constexpr Rect FRAME{50, 40, 400, 300};  // centre (250, 190)
const MouseButtonSpec LEFT = MOUSE_BUTTONS.at("left");

class PointerEvents : public EngineFixture {
 protected:
  void SetUp() override {
    sim::AppSpec& app = scenario.addApp(APP, "Editor", "com.example.editor");
    app.frontmost = true;
    app.addWindow("Doc", FRAME);
  }

  WindowRef startAndFind() {
    start();
    return engine->windows().find("Editor", "").entry;
  }

  // A relative move on the editor's window; the x and y deltas posted.
  std::vector<std::pair<std::int64_t, std::int64_t>> deltasOf(const std::vector<MousePost>& posts) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const MousePost& p : posts) out.emplace_back(p.dx.value_or(99999), p.dy.value_or(99999));
    return out;
  }
};

TEST(PointerButtons, NamesAreTrimmedLowercasedAndLeftByDefault) {
  EXPECT_EQ(normButton(" Right\t"), "right");
  EXPECT_EQ(normButton(""), "left");
  EXPECT_EQ(normButton("  "), "left");
  EXPECT_EQ(normButton("LEFT"), "left");
  try {
    normButton("middle");
    ADD_FAILURE() << "middle accepted";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message(), "Unknown mouse button 'middle'. Use 'left' or 'right'.");
  }
  EXPECT_EQ(MOUSE_BUTTONS.at("right").button, 1u);
  EXPECT_EQ(MOUSE_BUTTONS.at("right").down, EventType::rightMouseDown);
  EXPECT_EQ(MOUSE_BUTTONS.at("right").up, EventType::rightMouseUp);
}

TEST(PointerDeltas, RoundTiesToEvenAndRefuseWhatDoesNotFit) {
  const struct {
    double distance;
    std::optional<std::int64_t> field;
  } cases[] = {
      {10.5, 10}, {-0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {0.49, 0}, {-7.6, -8},
      {9.2e18, 9200000000000000000}, {9.3e18, std::nullopt}, {-9.3e18, std::nullopt},
      {std::nan(""), std::nullopt}, {INFINITY, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(deltaField(c.distance), c.field) << c.distance;
}

TEST_F(PointerEvents, WindowPointsAreClampedIntoTheWindow) {
  const WindowRef doc = startAndFind();
  const struct {
    double x, y;
    Point global;
    bool clamped;
  } cases[] = {
      {10, 20, {60, 60}, false},     {500, -5, {449, 40}, true},  {399, 299, {449, 339}, false},
      {399.5, 0, {449, 40}, true},   {0, 300, {50, 339}, true},   {-0.0, 0, {50, 40}, false},
  };
  for (const auto& c : cases) {
    const WindowPoint p = engine->pointer().windowPoint(*doc, c.x, c.y);
    EXPECT_EQ(p.point, c.global) << c.x << "," << c.y;
    EXPECT_EQ(p.clamped, c.clamped) << c.x << "," << c.y;
  }
}

TEST_F(PointerEvents, AWindowAtMostOnePointWidePinsToItsEdge) {
  scenario.apps[0].windows[0].frame = {50, 40, 1, 0.5};
  const WindowRef doc = startAndFind();
  EXPECT_EQ(engine->pointer().windowPoint(*doc, 5, 5).point, (Point{50, 40}));
  EXPECT_TRUE(engine->pointer().windowPoint(*doc, 5, 5).clamped);
  EXPECT_FALSE(engine->pointer().windowPoint(*doc, 0, 0).clamped);
}

TEST_F(PointerEvents, AbsoluteMovesCarryDeltasFromTheLastPosition) {
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  EXPECT_TRUE(engine->pointer().postMove(*doc, {100, 100}));
  EXPECT_TRUE(engine->pointer().postMove(*doc, {110.5, 99.5}));
  EXPECT_TRUE(engine->pointer().postMove(*doc, {108, 102.5}));
  EXPECT_EQ(mousePosts(from), (std::vector<MousePost>{
                                  {.to = APP, .type = 5, .x = 100, .y = 100},
                                  {.to = APP, .type = 5, .x = 110.5, .y = 99.5, .dx = 10, .dy = 0},
                                  {.to = APP, .type = 5, .x = 108, .y = 102.5, .dx = -2, .dy = 3},
                              }));
  EXPECT_EQ(engine->pointer().lastMouse(), (Point{108, 102.5}));
  EXPECT_EQ(desktop->cursor(), (Point{756, 491})) << "the real cursor stays where it was";
}

TEST_F(PointerEvents, AMoveThatCannotBeCreatedLeavesTheLastPositionAlone) {
  scenario.refuseEvents = {"mouse"};
  const WindowRef doc = startAndFind();
  EXPECT_FALSE(engine->pointer().postMove(*doc, {100, 100}));
  engine->pointer().postButton(*doc, LEFT.down, LEFT, {120, 120}, 1, Delivery::process);
  EXPECT_FALSE(engine->pointer().lastMouse());
  EXPECT_TRUE(mousePosts().empty());
}

TEST_F(PointerEvents, ButtonsInProcessModeGoToThePointAndMoveTheLastPosition) {
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  engine->pointer().postButton(*doc, LEFT.down, LEFT, {70, 80}, 1, Delivery::process);
  engine->pointer().postButton(*doc, LEFT.up, LEFT, {70, 80}, 1, Delivery::process);
  const MouseButtonSpec right = MOUSE_BUTTONS.at("right");
  engine->pointer().postButton(*doc, right.down, right, {72, 79}, 2, Delivery::process);
  EXPECT_EQ(mousePosts(from),
            (std::vector<MousePost>{
                {.to = APP, .type = 1, .x = 70, .y = 80, .click = 1},
                {.to = APP, .type = 2, .x = 70, .y = 80, .dx = 0, .dy = 0, .click = 1},
                {.to = APP, .type = 3, .x = 72, .y = 79, .button = 1, .dx = 2, .dy = -1, .click = 2},
            }));
  EXPECT_EQ(engine->pointer().lastMouse(), (Point{72, 79}));
}

TEST_F(PointerEvents, ButtonsInGlobalModeGoToTheSystemAtTheCentre) {
  const WindowRef doc = startAndFind();
  engine->pointer().postMove(*doc, {60, 60});
  const size_t from = mark();
  engine->pointer().postButton(*doc, LEFT.down, LEFT, {70, 80}, 3, Delivery::global);
  EXPECT_EQ(mousePosts(from),
            (std::vector<MousePost>{{.to = HID, .type = 1, .x = 250, .y = 190, .click = 3}}));
  EXPECT_EQ(engine->pointer().lastMouse(), (Point{60, 60}));
}

struct RelativeCase {
  double dx, dy, step;
  std::vector<std::pair<std::int64_t, std::int64_t>> deltas;
  RelativeMove sent;
};

class RelativeMoves : public PointerEvents, public ::testing::WithParamInterface<RelativeCase> {};

TEST_P(RelativeMoves, RoundTheRunningTargetSoTheTotalIsExact) {
  const RelativeCase& c = GetParam();
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  const RelativeMove sent = engine->pointer().postRelativeMove(*doc, c.dx, c.dy, c.step, Seconds{0});
  EXPECT_EQ(deltasOf(mousePosts(from)), c.deltas);
  EXPECT_EQ(sent.x, c.sent.x);
  EXPECT_EQ(sent.y, c.sent.y);
  EXPECT_EQ(sent.steps, c.sent.steps);
  for (const MousePost& p : mousePosts(from)) {
    EXPECT_EQ(p.to, APP);
    EXPECT_EQ(p.type, 5);
    EXPECT_EQ((Point{*p.x, *p.y}), (Point{250, 190}));
    EXPECT_FALSE(p.click);
  }
  EXPECT_FALSE(engine->pointer().lastMouse());
}

INSTANTIATE_TEST_SUITE_P(
    Splits, RelativeMoves,
    ::testing::Values(RelativeCase{25, 0, 10, {{8, 0}, {9, 0}, {8, 0}}, {25, 0, 3}},
                      RelativeCase{4, 0, 10, {{4, 0}}, {4, 0, 1}},
                      RelativeCase{0.4, 0, 10, {}, {0, 0, 1}},
                      RelativeCase{-25, 10, 10, {{-8, 3}, {-9, 4}, {-8, 3}}, {-25, 10, 3}},
                      RelativeCase{2.5, 0, 1, {{1, 0}, {1, 0}}, {2, 0, 3}},
                      RelativeCase{0, 3, 1, {{0, 1}, {0, 1}, {0, 1}}, {0, 3, 3}}));

TEST_F(PointerEvents, RelativeStepsArePacedByTheGap) {
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  const double t0 = now();
  engine->pointer().postRelativeMove(*doc, 30, 0, 10, Seconds{0.08});
  std::vector<double> times;
  mousePosts(from, &times);
  EXPECT_EQ(times, (std::vector<double>{t0, t0 + 0.08, t0 + 0.16}));
  EXPECT_NEAR(now() - t0, 0.16, 1e-9) << "no pause after the last step";
}

TEST_F(PointerEvents, ARelativeMoveStopsWhenTheWindowGoes) {
  scenario.timeline.push_back({.afterEvents = 2, .change = {APP, "Doc", sim::change::Close{}}});
  const WindowRef doc = startAndFind();
  EXPECT_FALSE(failure([&] { engine->pointer().postRelativeMove(*doc, 50, 0, 10, Seconds{0}); }).empty());
  EXPECT_EQ(mousePosts().size(), 2u) << "what went out before stays sent";
}

struct ScrollCase {
  std::int64_t dx, dy, events;
  std::vector<int> wheel1, wheel2;
};

class Scrolls : public PointerEvents, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(Scrolls, SplitTheTotalByTheRunningRoundedTarget) {
  const ScrollCase& c = GetParam();
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  engine->pointer().postScroll(*doc, c.dx, c.dy, c.events, Seconds{0}, {60, 70}, Delivery::process);
  std::vector<int> wheel1, wheel2;
  for (const MousePost& p : mousePosts(from)) {
    EXPECT_EQ(p.type, 22);
    EXPECT_EQ(p.to, APP);
    EXPECT_EQ((Point{*p.x, *p.y}), (Point{60, 70}));
    wheel1.push_back(p.wheel1);
    wheel2.push_back(p.wheel2);
  }
  EXPECT_EQ(wheel1, c.wheel1);
  EXPECT_EQ(wheel2, c.wheel2);
}

INSTANTIATE_TEST_SUITE_P(
    Splits, Scrolls,
    ::testing::Values(ScrollCase{0, 10, 6, {2, 1, 2, 2, 1, 2}, {0, 0, 0, 0, 0, 0}},
                      ScrollCase{0, 9, 6, {2, 1, 1, 2, 2, 1}, {0, 0, 0, 0, 0, 0}},
                      ScrollCase{0, 1, 3, {0, 1, 0}, {0, 0, 0}},
                      ScrollCase{0, 10, 3, {3, 4, 3}, {0, 0, 0}},
                      ScrollCase{0, -120, 6, std::vector<int>(6, -20), std::vector<int>(6, 0)},
                      ScrollCase{0, 50, 50, std::vector<int>(50, 1), std::vector<int>(50, 0)},
                      ScrollCase{-7, 3, 3, {1, 1, 1}, {-2, -3, -2}}));

TEST_F(PointerEvents, GlobalScrollsGoToTheSystemStreamWithTheirPauses) {
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  const double t0 = now();
  engine->pointer().postScroll(*doc, 0, 3, 3, Seconds{0.025}, {250, 190}, Delivery::global);
  std::vector<double> times;
  const auto posts = mousePosts(from, &times);
  ASSERT_EQ(posts.size(), 3u);
  for (const MousePost& p : posts) EXPECT_EQ(p.to, HID);
  EXPECT_NEAR(times[2] - times[0], 0.05, 1e-9);
  EXPECT_NEAR(now() - t0, 0.05, 1e-9);
  EXPECT_FALSE(engine->pointer().lastMouse());
}

TEST_F(PointerEvents, DeliveryIsGlobalOnlyWhenAskedOrAutomaticOnAMirror) {
  scenario = sim::demoScenario();
  start();
  const WindowRef editor = engine->windows().find("Text Editor", "").entry;
  const WindowRef phone = engine->windows().find("Corvane", "iPhone").entry;
  const size_t from = mark();
  EXPECT_EQ(engine->pointer().useGlobal(*editor, "Global", "click"), Delivery::process);
  EXPECT_EQ(engine->pointer().useGlobal(*editor, "auto", "click"), Delivery::process);
  EXPECT_EQ(engine->pointer().useGlobal(*phone, "process", "click"), Delivery::process);
  EXPECT_EQ(engine->pointer().useGlobal(*phone, " auto", "click"), Delivery::process);
  EXPECT_TRUE(lines("warp", from).empty()) << "process mode runs no guard";
  EXPECT_EQ(engine->pointer().useGlobal(*phone, "auto", "click"), Delivery::global);
  EXPECT_EQ(desktop->frontmostPid(), 501);
  EXPECT_EQ(desktop->cursor(), (Point{295, 502}));
  EXPECT_EQ(engine->pointer().useGlobal(*editor, "global", "press"), Delivery::global);
  EXPECT_EQ(desktop->frontmostPid(), 502);
}

TEST_F(PointerEvents, TheGuardRefusesGlobalInputForAnAppThatStaysBehind) {
  scenario.apps[0].frontmost = false;
  scenario.apps[0].focus = {sim::FocusAnswer::never, 0};
  scenario.addApp(900, "Other", "com.example.other").frontmost = true;
  scenario.apps.back().addWindow("Elsewhere", {0, 0, 300, 300});
  const WindowRef doc = startAndFind();
  EXPECT_EQ(failure([&] { engine->pointer().useGlobal(*doc, "global", "scroll"); }),
            "Editor is not frontmost, and a global scroll would land on whatever window is. Bring "
            "it to the front and try again.");
}

}  // namespace
}  // namespace corvane::testing
