// mouse_mode, move_mouse, nudge_mouse, click_mouse, drag_mouse and scroll_mouse through the
// server, on the demo desktop (w1 the text editor at 620,520 640x400, w2 the phone at 100,80
// 390x844, w3 the mirroring app's settings): what each sends and where, what it answers and
// logs, the mode checks around it, and what it refuses before touching any window.

#include <gtest/gtest.h>

#include <map>

#include "EngineFixture.hpp"

namespace corvane::testing {
namespace {

constexpr Pid MIRROR = 501, EDITOR = 502;
constexpr Point EDITOR_CENTRE{940, 720}, EDITOR_CORNER{620, 520}, PHONE_CENTRE{295, 502};

const std::string MODE_WARNING =
    " WARNING: mouse mode switched off while this command ran, so some or all of it was "
    "dropped. Something took focus from the window - a system permission dialog will do it. "
    "Run the command again.";

class PointerTools : public ToolFixture {
 protected:
  void SetUp() override { scenario = sim::demoScenario(); }

  // Events posted in all once `windowId` is selected, counted on a first run of the same desktop
  // so that a timeline action can be placed inside the next command.
  std::int64_t eventsBeforeCommand(const char* windowId) {
    startWith(windowId);
    return desktop->postedEvents();
  }

  void addTimeline(std::int64_t afterEvents, sim::ChangeKind what, Pid pid,
                   std::string window = "") {
    scenario.timeline.push_back(
        {.afterEvents = afterEvents, .change = {pid, std::move(window), std::move(what)}});
  }

  std::vector<MousePost> sent(std::vector<double>* times = nullptr) {
    return mousePosts(from, times);
  }

  static Point at(const MousePost& p) { return {p.x.value_or(-1), p.y.value_or(-1)}; }
};

// ---- Refusals before any window is touched ----

struct Refusal {
  const char* tool;
  JSON arguments;
  std::string message;
};

TEST_F(PointerTools, ArgumentsAreCheckedInReadingOrderBeforeAnyWindow) {
  JSON tooMany = JSON::array({});
  for (int i = 0; i < 51; ++i) tooMany.push(JSON::array({1, 0}));
  JSON longPath = JSON::array({});
  JSON shortSteps = JSON::array({});
  for (int i = 0; i < 50; ++i) {
    longPath.push(JSON::array({20000, 0}));
    shortSteps.push(JSON::array({1, 0}));
  }
  const Refusal refusals[] = {
      {"mouse_mode", JSON::object({{"turn", "toggle"}}), "turn must be 'read', 'on', or 'off'."},
      {"move_mouse", JSON::object(), "Missing required argument 'x'."},
      {"move_mouse", JSON::object({{"x", 1}}), "Missing required argument 'y'."},
      {"move_mouse", JSON::object({{"x", "nan"}}), "Argument 'x' must be a finite number."},
      {"move_mouse", JSON::object({{"x", 1}, {"y", "-inf"}}), "Argument 'y' must be a finite number."},
      {"move_mouse", JSON::object({{"x", 1}, {"y", 2}, {"window_relative", "maybe"}}),
       "Argument 'window_relative' must be a boolean."},
      {"nudge_mouse", JSON::object({{"dx", 0}, {"dy", 0}}), "Give a non-zero dx or dy."},
      {"nudge_mouse", JSON::object({{"dx", 0}}), "Missing required argument 'dy'."},
      {"nudge_mouse", JSON::object({{"dx", 20000.5}, {"dy", 0}}),
       "dx must be between -20000 and 20000."},
      {"nudge_mouse", JSON::object({{"dx", 30000}, {"dy", 30000}}),
       "dx must be between -20000 and 20000."},
      {"nudge_mouse", JSON::object({{"dx", "nan"}, {"dy", 0}}), "dx must be between -20000 and 20000."},
      {"nudge_mouse", JSON::object({{"dx", 1}, {"dy", "-inf"}}), "dy must be between -20000 and 20000."},
      {"nudge_mouse", JSON::object({{"dx", 1}, {"dy", 0}, {"step", "nan"}}),
       "Argument 'step' must be a finite number."},
      {"nudge_mouse", JSON::object({{"dx", 1}, {"dy", 0}, {"gap_ms", 1.5}}),
       "Argument 'gap_ms' must be an integer."},
      {"click_mouse", JSON::object({{"button", "middle"}, {"action", "Tap"}}),
       "Unknown mouse button 'middle'. Use 'left' or 'right'."},
      {"click_mouse", JSON::object({{"action", "Tap"}, {"count", 4}}),
       "Unknown action 'Tap'. Use 'click', 'down', or 'up'."},
      {"click_mouse", JSON::object({{"count", 4}, {"x", "nan"}}),
       "count must be between 1 and 3 (single, double, or triple click)."},
      {"click_mouse", JSON::object({{"count", 0}}),
       "count must be between 1 and 3 (single, double, or triple click)."},
      {"click_mouse", JSON::object({{"x", "inf"}, {"hold_ms", "x"}}),
       "Argument 'x' must be a finite number."},
      {"click_mouse", JSON::object({{"hold_ms", "x"}}), "Argument 'hold_ms' must be an integer."},
      {"drag_mouse", JSON::object(), "Give between 1 and 50 segments, each [dx, dy]."},
      {"drag_mouse", JSON::object({{"path", JSON::array({})}}),
       "Give between 1 and 50 segments, each [dx, dy]."},
      {"drag_mouse", JSON::object({{"path", "[[1, 0]]"}}),
       "Give between 1 and 50 segments, each [dx, dy]."},
      {"drag_mouse", JSON::object({{"path", tooMany}}),
       "Give between 1 and 50 segments, each [dx, dy]."},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({1, 2, 3})})}}),
       "Each segment must be [dx, dy]; got [1,2,3]."},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({0, 0}), JSON::array({1, "a/b"})})}}),
       "Each segment must be [dx, dy]; got [1,\"a/b\"]."},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON()})}}),
       "Each segment must be [dx, dy]; got null."},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({30000, 0}), JSON::array({1})})}}),
       "Segment dx must be between -20000 and 20000."},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({0, -20001})})}}),
       "Segment dy must be between -20000 and 20000."},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({0, 0})})}}),
       "Every segment is zero, so this drag would not move anything."},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({1, 0})})}, {"button", "x"}}),
       "Unknown mouse button 'x'. Use 'left' or 'right'."},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({1, 0})})}, {"step", "NaN"}}),
       "Argument 'step' must be a finite number."},
      {"scroll_mouse", JSON::object(), "Give a non-zero dx or dy."},
      {"scroll_mouse", JSON::object({{"dy", 2.5}}), "Argument 'dy' must be an integer."},
      {"scroll_mouse", JSON::object({{"dx", 10001}}), "dx must be between -10000 and 10000."},
      {"scroll_mouse", JSON::object({{"dx", 20000}, {"dy", 20000}}),
       "dx must be between -10000 and 10000."},
      {"scroll_mouse", JSON::object({{"dy", -10001}}), "dy must be between -10000 and 10000."},
      {"scroll_mouse", JSON::object({{"dy", 1}, {"steps", "many"}}),
       "Argument 'steps' must be an integer."},
      {"scroll_mouse", JSON::object({{"dy", 1}, {"x", "-inf"}, {"y", 2}}),
       "Argument 'x' must be a finite number."},
      {"scroll_mouse", JSON::object({{"dy", 10000}, {"steps", 10000}, {"gap_ms", 1000}}),
       "gap_ms 1000 for 10000 events would pause for 9999 s in all; one call may pause at most "
       "60 s. Lower gap_ms or steps."},
      {"scroll_mouse", JSON::object({{"dy", 62}, {"steps", 62}, {"gap_ms", 1000}}),
       "gap_ms 1000 for 62 events would pause for 61 s in all; one call may pause at most 60 s. "
       "Lower gap_ms or steps."},
      // Bounds of the whole call, named by the arguments that make it up.
      {"nudge_mouse", JSON::object({{"dx", 20000}, {"dy", 0}, {"step", 1}, {"gap_ms", 1000}}),
       "gap_ms 1000 between 20000 steps of step 1 would pause for 19999 s in all; one call may "
       "pause at most 60 s. Lower gap_ms, or raise step to send fewer steps."},
      {"nudge_mouse", JSON::object({{"dx", 0}, {"dy", -7600}, {"step", 0.5}, {"gap_ms", 8}}),
       "gap_ms 8 between 7600 steps of step 1 would pause for 61 s in all; one call may pause at "
       "most 60 s. Lower gap_ms, or raise step to send fewer steps."},
      {"drag_mouse", JSON::object({{"path", longPath}, {"step", 1}}),
       "A path of 50 segment(s) at step 1 would send 1000002 events; one call may send at most "
       "100000. Raise step or shorten the path."},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({20000, 5})})}, {"step", 1},
                                   {"gap_ms", 5000}}),
       "press_ms 120, gap_ms 1000 between 20000 steps of step 1 and dwell_ms 400 would pause for "
       "20000 s in all; one call may pause at most 60 s. Lower these pauses, or raise step to send "
       "fewer steps."},
      {"drag_mouse", JSON::object({{"path", shortSteps}, {"pause_ms", 5000}, {"dwell_ms", 0}}),
       "press_ms 120 and pause_ms 5000 between 50 segments would pause for 245 s in all; one call "
       "may pause at most 60 s. Lower these pauses, or raise step to send fewer steps."},
      // A global point no movement could reach, before any position is known.
      {"move_mouse", JSON::object({{"x", 1e300}, {"y", 0}, {"window_relative", false}}),
       "Argument 'x' (1e+300) is too far away for a pointer movement to carry; points must lie "
       "between -1e18 and 1e18."},
      {"click_mouse", JSON::object({{"x", 0}, {"y", -5e18}, {"window_relative", false}}),
       "Argument 'y' (-5e+18) is too far away for a pointer movement to carry; points must lie "
       "between -1e18 and 1e18."},
      {"scroll_mouse", JSON::object({{"dy", 5}, {"x", 2e18}, {"y", 0}, {"window_relative", false}}),
       "Argument 'x' (2e+18) is too far away for a pointer movement to carry; points must lie "
       "between -1e18 and 1e18."},
  };
  start();  // nothing selected: anything past the arguments would say so instead
  for (const Refusal& r : refusals) {
    EXPECT_EQ(fails(r.tool, r.arguments), r.message) << r.tool << " " << *writeJSON(r.arguments);
  }
  EXPECT_TRUE(lines("post").empty());
  EXPECT_TRUE(lines("warp").empty());
  EXPECT_TRUE(lines("axSet").empty());
}

TEST_F(PointerTools, AScrollWhosePausesFitTheBudgetIsSent) {
  startWith("w1");
  EXPECT_EQ(ok("scroll_mouse", JSON::object({{"dy", 61}, {"steps", 61}, {"gap_ms", 1000}})),
            "Scrolled dx=0 dy=61 in Text Editor over 61 events");
  EXPECT_EQ(sent().size(), 61u);
}

TEST_F(PointerTools, ANudgeAndADragWhosePausesFitTheBudgetAreSent) {
  startWith("w2");
  const double t0 = now();
  EXPECT_EQ(ok("nudge_mouse", JSON::object({{"dx", 7500}, {"dy", 0}, {"step", 1}, {"gap_ms", 8}})),
            "Nudged by (7500, 0) in 7500 step(s) in Corvane");
  EXPECT_EQ(sent().size(), 7500u);
  EXPECT_GT(now() - t0, 59.99);
  JSON path = JSON::array({});
  for (int i = 0; i < 50; ++i) path.push(JSON::array({1, 0}));
  from = mark();
  EXPECT_TRUE(ok("drag_mouse", JSON::object({{"path", path}, {"pause_ms", 1200}}))
                  .starts_with("Dragged left through 50 segment(s), total (50, 0) over 50 step(s)"));
}

// ---- mouse_mode ----

TEST_F(PointerTools, MouseModeReadsAndSwitchesTheMirror) {
  startWith("w2");  // selecting switched the mode on
  double t0 = now();
  EXPECT_EQ(ok("mouse_mode"), "Mouse mode is ON in Corvane");
  EXPECT_GE(now() - t0, 0.6) << "an on reading holds for the settle time";
  EXPECT_LT(now() - t0, 0.7);
  EXPECT_EQ(ok("mouse_mode", JSON::object({{"turn", " OFF "}})), "Mouse mode is OFF in Corvane");
  EXPECT_EQ(desktop->mouseMode(MIRROR, "phone"), false);
  t0 = now();
  EXPECT_EQ(ok("mouse_mode", JSON::object({{"turn", ""}})), "Mouse mode is OFF in Corvane");
  EXPECT_LT(now() - t0, 0.1) << "an off reading is believed at once";
  EXPECT_EQ(ok("mouse_mode", JSON::object({{"turn", "On"}})), "Mouse mode is ON in Corvane");
  EXPECT_EQ(desktop->mouseMode(MIRROR, "phone"), true);
  EXPECT_EQ(desktop->mouseMode(MIRROR, "settings"), false) << "nothing else was switched";
  EXPECT_TRUE(sent().empty()) << "no pointer event, only the chord";
}

TEST_F(PointerTools, MouseModeOfAnOrdinaryWindowIsNoReading) {
  startWith("w1");
  const double t0 = now();
  EXPECT_EQ(ok("mouse_mode"),
            "Text Editor does not report a mouse mode (this is read from Corvane's title bar).");
  EXPECT_EQ(ok("mouse_mode", JSON::object({{"turn", "on"}})),
            "Text Editor does not report a mouse mode (this is read from Corvane's title bar).");
  EXPECT_TRUE(lines("warp", from).empty());
  EXPECT_LT(now() - t0, 0.2) << "only the focusing of target()";
}

// Each focusing raises the window once (an AXRaise in the journal). target() focuses at the start
// of every command; the mode switch focuses again only on a window the chord applies to.
TEST_F(PointerTools, AnOrdinaryWindowIsFocusedOncePerCommandAndTheMirrorAsTheModeSwitchAsks) {
  struct Case {
    const char* tool;
    JSON arguments;
  };
  const Case commands[] = {
      {"move_mouse", JSON::object({{"x", 5}, {"y", 5}})},
      {"nudge_mouse", JSON::object({{"dx", 3}, {"dy", 0}, {"gap_ms", 0}})},
      {"click_mouse", JSON::object()},
      {"scroll_mouse", JSON::object({{"dy", 30}})},
      {"capture_window", JSON::object({{"region", JSON::array({0, 0, 10, 10})}})},
  };
  for (const auto& [window, raises] : {std::pair{"w1", 1u}, std::pair{"w2", 2u}}) {
    startWith(window);
    for (const auto& c : commands) {
      const size_t before = mark();
      // Handled whole: a capture answers with an image beside its text.
      const JSON response = *server->handle(JSON::object(
          {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
           {"params", JSON::object({{"name", c.tool}, {"arguments", c.arguments}})}}));
      EXPECT_FALSE(response.find("result")->find("isError")->asBool()) << c.tool;
      size_t n = 0;
      for (const JSON& line : lines("axAction", before)) n += line.find("action")->asString() == "AXRaise";
      EXPECT_EQ(n, raises) << c.tool << " on " << window;
    }
  }
}

// ---- move_mouse ----

TEST_F(PointerTools, MoveGoesToTheWindowPointOrToAGlobalPoint) {
  startWith("w1");
  EXPECT_EQ(ok("move_mouse", JSON::object({{"x", 700}, {"y", -5}})),
            "Moved the mouse to (700, -5) in Text Editor (clamped to the window)");
  EXPECT_EQ(ok("move_mouse", JSON::object({{"x", 10.5}, {"y", "20"}})),
            "Moved the mouse to (10, 20) in Text Editor");
  EXPECT_EQ(ok("move_mouse", JSON::object({{"x", 700}, {"y", -5}, {"window_relative", false}})),
            "Moved the mouse to (700, -5) in Text Editor");
  EXPECT_EQ(sent(), (std::vector<MousePost>{
                        {.to = EDITOR, .type = 5, .x = 1259, .y = 520},
                        {.to = EDITOR, .type = 5, .x = 630.5, .y = 540, .dx = -628, .dy = 20},
                        {.to = EDITOR, .type = 5, .x = 700, .y = -5, .dx = 70, .dy = -545},
                    }));
  EXPECT_EQ(engine->pointer().lastMouse(), (Point{700, -5}));
  EXPECT_TRUE(logLines.empty());
}

TEST_F(PointerTools, AMoveTooFarForADeltaIsRefusedBeforeItIsSent) {
  startWith("w1");
  ok("move_mouse", JSON::object({{"x", 0}, {"y", 0}}));
  from = mark();
  EXPECT_EQ(fails("move_mouse", JSON::object({{"x", 1e19}, {"y", 0}, {"window_relative", false}})),
            "Argument 'x' is too far from the pointer's last position (620) to send as a movement.");
  EXPECT_EQ(fails("scroll_mouse",
                  JSON::object({{"dy", 5}, {"x", 0}, {"y", -1e300}, {"window_relative", false}})),
            "Argument 'y' is too far from the pointer's last position (520) to send as a movement.");
  EXPECT_EQ(fails("click_mouse", JSON::object({{"x", -1e19}, {"y", 0}, {"window_relative", false}})),
            "Argument 'x' is too far from the pointer's last position (620) to send as a movement.");
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(engine->pointer().lastMouse(), EDITOR_CORNER);
}

TEST_F(PointerTools, AGlobalPointOutOfReachIsNeverRemembered) {
  startWith("w1");
  // Refused before any position is known, and nothing is remembered: later moves still work.
  EXPECT_EQ(fails("move_mouse", JSON::object({{"x", 1e300}, {"y", 0}, {"window_relative", false}})),
            "Argument 'x' (1e+300) is too far away for a pointer movement to carry; points must lie "
            "between -1e18 and 1e18.");
  EXPECT_EQ(engine->pointer().lastMouse(), std::nullopt);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(ok("move_mouse", JSON::object({{"x", 10}, {"y", 20}})),
            "Moved the mouse to (10, 20) in Text Editor");
  EXPECT_EQ(ok("click_mouse"), "Sent left mouse click in Text Editor");
  EXPECT_EQ(ok("scroll_mouse", JSON::object({{"dy", 5}})),
            "Scrolled dx=0 dy=5 in Text Editor over 5 events");

  // Within a delta field's reach of the last position, yet beyond any point a later move could
  // come back from.
  from = mark();
  EXPECT_EQ(fails("move_mouse", JSON::object({{"x", 0}, {"y", 5e18}, {"window_relative", false}})),
            "Argument 'y' (5e+18) is too far away for a pointer movement to carry; points must lie "
            "between -1e18 and 1e18.");
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(engine->pointer().lastMouse(), (Point{630, 540}));
  EXPECT_EQ(ok("move_mouse", JSON::object({{"x", -1e18}, {"y", 1e18}, {"window_relative", false}})),
            "Moved the mouse to (-1000000000000000000, 1000000000000000000) in Text Editor");
  EXPECT_EQ(ok("move_mouse", JSON::object({{"x", 1e18}, {"y", -1e18}, {"window_relative", false}})),
            "Moved the mouse to (1000000000000000000, -1000000000000000000) in Text Editor");
}

// ---- nudge_mouse ----

TEST_F(PointerTools, NudgeSendsDeltasAtThePhoneBetweenTwoModeChecks) {
  startWith("w2");
  const double t0 = now();
  EXPECT_EQ(ok("nudge_mouse", JSON::object({{"dx", 25}, {"dy", 0}, {"step", 10}})),
            "Nudged by (25, 0) in 3 step(s) in Corvane");
  const double t1 = now();
  std::vector<double> times;
  const MousePost step{.to = MIRROR, .type = 5, .x = PHONE_CENTRE.x, .y = PHONE_CENTRE.y};
  auto expected = std::vector<MousePost>(3, step);
  expected[0].dx = 8, expected[1].dx = 9, expected[2].dx = 8;
  for (auto& p : expected) p.dy = 0;
  EXPECT_EQ(sent(&times), expected);
  EXPECT_NEAR(times[2] - times[0], 0.16, 1e-9) << "80 ms between steps";
  EXPECT_GE(times[0] - t0, 0.6) << "the mode is believed on only after the settle time";
  EXPECT_NEAR(t1 - times[2], 0.6, 0.05) << "and read again afterwards";
  EXPECT_EQ(logLines, (std::vector<std::string>{"nudge_mouse Corvane dx=25.0 dy=0.0 in 3 steps"}));
  EXPECT_FALSE(engine->pointer().lastMouse()) << "relative moves leave the last position alone";
}

struct NudgeShape {
  JSON arguments;  // besides dx 0
  size_t events;
  double span;  // seconds from the first event to the last
};

class NudgeShapes : public PointerTools, public ::testing::WithParamInterface<NudgeShape> {};

TEST_P(NudgeShapes, StepAndGapArePinnedIntoTheirRanges) {
  startWith("w1");
  JSON arguments = GetParam().arguments;
  arguments.set("dy", 0);
  ok("nudge_mouse", arguments);
  std::vector<double> times;
  EXPECT_EQ(sent(&times).size(), GetParam().events);
  EXPECT_NEAR(times.back() - times.front(), GetParam().span, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, NudgeShapes,
    ::testing::Values(NudgeShape{JSON::object({{"dx", 3}, {"step", 0.5}, {"gap_ms", 0}}), 3, 0},
                      NudgeShape{JSON::object({{"dx", 250}, {"step", 500}}), 3, 0.16},
                      NudgeShape{JSON::object({{"dx", 250}, {"step", "inf"}}), 3, 0.16},
                      NudgeShape{JSON::object({{"dx", -3}, {"step", "-inf"}, {"gap_ms", -3}}), 3, 0},
                      NudgeShape{JSON::object({{"dx", 20}, {"gap_ms", 5000}}), 2, 1.0},
                      NudgeShape{JSON::object({{"dx", 400}, {"gap_ms", 1}}), 40, 0.039}));

TEST_F(PointerTools, AModeLostDuringTheCommandEndsInAWarning) {
  const std::int64_t before = eventsBeforeCommand("w2");
  scenario.timeline.clear();
  addTimeline(before + 2, sim::change::Activate{}, EDITOR);  // the editor takes the front mid-nudge
  startWith("w2");
  EXPECT_EQ(ok("nudge_mouse", JSON::object({{"dx", 30}, {"dy", 0}})),
            "Nudged by (30, 0) in 3 step(s) in Corvane" + MODE_WARNING);
  EXPECT_EQ(sent().size(), 3u);
  EXPECT_EQ(desktop->mouseMode(MIRROR, "phone"), false);
}

TEST_F(PointerTools, AMirrorThatWillNotEnterMouseModeIsRefused) {
  startWith("w3");  // the mirroring app's settings window: the chord does nothing there
  EXPECT_EQ(fails("nudge_mouse", JSON::object({{"dx", 5}, {"dy", 0}})),
            "Corvane did not enter mouse mode, so mouse events would be dropped silently. Its "
            "window has to be key for the chord to register - check that no system dialog has "
            "taken focus, then try again.");
  EXPECT_TRUE(sent().empty());
}

// ---- click_mouse ----

TEST_F(PointerTools, AClickWithoutAPointGoesToTheCentreThenToTheLastPosition) {
  startWith("w1");
  EXPECT_EQ(ok("click_mouse"), "Sent left mouse click in Text Editor");
  std::vector<double> times;
  EXPECT_EQ(sent(&times),
            (std::vector<MousePost>{
                {.to = EDITOR, .type = 1, .x = 940, .y = 720, .click = 1},
                {.to = EDITOR, .type = 2, .x = 940, .y = 720, .dx = 0, .dy = 0, .click = 1},
            }));
  EXPECT_NEAR(times[1] - times[0], 0.06, 1e-9);
  EXPECT_EQ(engine->pointer().lastMouse(), EDITOR_CENTRE);
  EXPECT_EQ(logLines, (std::vector<std::string>{"click_mouse Text Editor left click x1"}));

  ok("move_mouse", JSON::object({{"x", 5}, {"y", 6}}));
  from = mark();
  EXPECT_EQ(ok("click_mouse", JSON::object({{"x", 300}, {"button", " RIGHT"}, {"action", "Up"}})),
            "Sent right mouse up in Text Editor");
  EXPECT_EQ(sent(), (std::vector<MousePost>{{.to = EDITOR, .type = 4, .x = 625, .y = 526,
                                             .button = 1, .dx = 0, .dy = 0, .click = 1}}))
      << "a lone x is ignored";
}

TEST_F(PointerTools, MultipleClicksCountUpTheirClickState) {
  startWith("w1");
  EXPECT_EQ(ok("click_mouse", JSON::object({{"count", 2}, {"x", 10}, {"y", 20}})),
            "Sent left mouse click x2 in Text Editor");
  std::vector<double> times;
  std::vector<std::pair<int, std::int64_t>> clicks;
  for (const MousePost& p : sent(&times)) clicks.emplace_back(p.type, p.click.value_or(0));
  EXPECT_EQ(clicks, (std::vector<std::pair<int, std::int64_t>>{{5, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}));
  EXPECT_EQ(at(sent()[1]), (Point{630, 540}));
  EXPECT_NEAR(times[2] - times[1], 0.06, 1e-9);
  EXPECT_NEAR(times[3] - times[2], 0.09, 1e-9);
  EXPECT_NEAR(times[4] - times[3], 0.06, 1e-9);

  from = mark();
  EXPECT_EQ(ok("click_mouse", JSON::object({{"action", "down"}, {"count", 3}, {"gap_ms", 5000}})),
            "Sent left mouse down x3 in Text Editor (gap_ms 5000 shortened to 2000)");
  clicks.clear();
  times.clear();
  for (const MousePost& p : sent(&times)) clicks.emplace_back(p.type, p.click.value_or(0));
  EXPECT_EQ(clicks, (std::vector<std::pair<int, std::int64_t>>{{1, 1}, {1, 2}, {1, 3}}));
  EXPECT_NEAR(times[2] - times[0], 4.0, 1e-9) << "gaps stop at 2000 ms";
}

TEST_F(PointerTools, AWindowLostBetweenTheClicksOfACountEndsTheCallThere) {
  startWith("w1");
  const double commandStarts = engine->platform().clock().uptime();
  // Halfway through the gap after the first click (held 60 ms).
  scenario.timeline.push_back({.at = commandStarts + 0.06 + 0.25,
                               .change = {EDITOR, "editor", sim::change::Close{}}});
  startWith("w1");
  const std::string message = fails("click_mouse", JSON::object({{"count", 3}, {"gap_ms", 500}}));
  EXPECT_EQ(message, "Sending left mouse click in Text Editor stopped after 1 of 3 click(s): Text "
                     "Editor closed; nothing more was sent.");
  std::vector<int> types;
  for (const MousePost& p : sent()) types.push_back(p.type);
  EXPECT_EQ(types, (std::vector<int>{1, 2})) << "no press of the second click";
}

TEST_F(PointerTools, OnTheMirrorButtonsGoToTheSystemAtItsCentre) {
  startWith("w2");
  EXPECT_EQ(ok("click_mouse", JSON::object({{"via", "auto"}})), "Sent left mouse click in Corvane");
  EXPECT_EQ(sent(), (std::vector<MousePost>{
                        {.to = HID, .type = 1, .x = 295, .y = 502, .click = 1},
                        {.to = HID, .type = 2, .x = 295, .y = 502, .click = 1},
                    }));
  EXPECT_EQ(desktop->cursor(), PHONE_CENTRE);
  EXPECT_FALSE(engine->pointer().lastMouse());

  from = mark();
  ok("click_mouse", JSON::object({{"via", "process"}}));
  EXPECT_EQ(sent()[0].to, MIRROR);
  EXPECT_EQ(engine->pointer().lastMouse(), PHONE_CENTRE);
}

class BehindTheFront : public PointerTools {
 protected:
  void SetUp() override {
    PointerTools::SetUp();
    scenario.apps[1].focus = {sim::FocusAnswer::never, 0};
    scenario.apps[1].frontmost = false;
    scenario.apps[0].frontmost = true;
  }
};

TEST_F(BehindTheFront, GlobalInputIsRefusedForAnAppThatStaysBehind) {
  start();
  ok("select_window", JSON::object({{"app", "Text Editor"}}));
  from = mark();
  for (const auto& [tool, arguments, what] : {
           std::tuple{"click_mouse", JSON::object({{"via", "global"}}), "click"},
           std::tuple{"drag_mouse",
                      JSON::object({{"path", JSON::array({JSON::array({5, 0})})}, {"via", "global"}}),
                      "press"},
           std::tuple{"scroll_mouse", JSON::object({{"dy", 5}, {"via", "global"}}), "scroll"},
       }) {
    EXPECT_EQ(fails(tool, arguments),
              std::string("Text Editor is not frontmost, and a global ") + what +
                  " would land on whatever window is. Bring it to the front and try again.");
  }
  EXPECT_TRUE(sent().empty());
}

// ---- drag_mouse ----

TEST_F(PointerTools, ADragOnTheMirrorPressesMovesAndReleasesAtItsCentre) {
  startWith("w2");
  EXPECT_EQ(ok("drag_mouse", JSON::object({{"path", JSON::array({JSON::array({400, 0})})}})),
            "Dragged left through 1 segment(s), total (400, 0) over 50 step(s) in Corvane");
  std::vector<double> times;
  const auto posts = sent(&times);
  ASSERT_EQ(posts.size(), 52u);
  EXPECT_EQ(posts.front(), (MousePost{.to = HID, .type = 1, .x = 295, .y = 502, .click = 1}));
  EXPECT_EQ(posts.back(), (MousePost{.to = HID, .type = 2, .x = 295, .y = 502, .click = 1}));
  for (size_t i = 1; i <= 50; ++i) {
    EXPECT_EQ(posts[i], (MousePost{.to = MIRROR, .type = 5, .x = 295, .y = 502, .dx = 8, .dy = 0}));
  }
  EXPECT_NEAR(times[1] - times[0], 0.12, 1e-9);
  EXPECT_NEAR(times[50] - times[1], 49 * 0.022, 1e-9);
  EXPECT_NEAR(times[51] - times[50], 0.4, 1e-9);
  EXPECT_EQ(logLines,
            (std::vector<std::string>{"drag_mouse Corvane left segments=1 delta=(400,0) steps=50"}));
}

TEST_F(PointerTools, ADragCountsZeroSegmentsAndPausesBetweenSegments) {
  startWith("w1");
  EXPECT_EQ(ok("drag_mouse",
               JSON::object({{"path", JSON::array({JSON::array({0, 0}), JSON::array({10, 0}),
                                                   JSON::array({-2.5, 3.5})})},
                             {"pause_ms", 100}, {"press_ms", 0}, {"dwell_ms", 0},
                             {"button", "right"}})),
            "Dragged right through 3 segment(s), total (8, 4) over 2 step(s) in Text Editor");
  std::vector<double> times;
  std::vector<int> types;
  for (const MousePost& p : sent(&times)) types.push_back(p.type);
  EXPECT_EQ(types, (std::vector<int>{3, 5, 5, 4}));
  EXPECT_NEAR(times[1] - times[0], 0.1, 1e-9) << "the pause after the zero segment";
  EXPECT_NEAR(times[2] - times[1], 0.1, 1e-9);
  EXPECT_EQ(times[3], times[2]) << "no pause after the last segment";
  EXPECT_EQ(engine->pointer().lastMouse(), (Point{948, 724})) << "released at the path's end";
}

TEST_F(PointerTools, ADragReleasesTheButtonWhenTheWindowGoesMidway) {
  const std::int64_t before = eventsBeforeCommand("w1");
  addTimeline(before + 3, sim::change::Close{}, EDITOR, "editor");
  startWith("w1");
  const std::string message =
      fails("drag_mouse", JSON::object({{"path", JSON::array({JSON::array({100, 0})})}}));
  EXPECT_FALSE(message.empty());
  std::vector<int> types;
  for (const MousePost& p : sent()) types.push_back(p.type);
  EXPECT_EQ(types, (std::vector<int>{1, 5, 5, 2}));
}

// ---- scroll_mouse ----

TEST_F(PointerTools, AScrollLandsAtTheCornerUntilThePointerHasAPosition) {
  startWith("w1");
  EXPECT_EQ(ok("scroll_mouse", JSON::object({{"dy", 10}})),
            "Scrolled dx=0 dy=10 in Text Editor over 6 events");
  std::vector<double> times;
  std::vector<int> wheel1;
  for (const MousePost& p : sent(&times)) {
    EXPECT_EQ(p.to, EDITOR);
    EXPECT_EQ(at(p), EDITOR_CORNER);
    wheel1.push_back(p.wheel1);
  }
  EXPECT_EQ(wheel1, (std::vector<int>{2, 1, 2, 2, 1, 2}));
  EXPECT_NEAR(times.back() - times.front(), 5 * 0.025, 1e-9);
  EXPECT_EQ(logLines, (std::vector<std::string>{"scroll_mouse Text Editor dx=0 dy=10 over 6 events"}));

  from = mark();
  times.clear();
  EXPECT_EQ(ok("scroll_mouse", JSON::object({{"dx", -4}, {"x", 50}, {"y", 60}, {"gap_ms", -1}})),
            "Scrolled dx=-4 dy=0 in Text Editor over 4 events");  // no more events than pixels
  const auto posts = sent(&times);
  ASSERT_EQ(posts.size(), 5u);
  EXPECT_EQ(posts[0], (MousePost{.to = EDITOR, .type = 5, .x = 670, .y = 580}));
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(posts[i], (MousePost{.to = EDITOR, .type = 22, .x = 670, .y = 580, .wheel2 = -1}));
  }
  EXPECT_EQ(times[4], times[1]) << "no pauses";

  from = mark();
  ok("scroll_mouse", JSON::object({{"dy", -3}, {"y", 300}}));
  EXPECT_EQ(at(sent()[0]), (Point{670, 580})) << "a lone y moves nothing";
}

TEST_F(PointerTools, AScrollNeverHasFewerThanThreeEventsNorMoreThanItsPixels) {
  startWith("w1");
  const struct {
    JSON arguments;
    std::string result;
  } cases[] = {
      {JSON::object({{"dy", 100}, {"steps", 2}}), "Scrolled dx=0 dy=100 in Text Editor over 3 events"},
      {JSON::object({{"dy", 100}, {"steps", -5}}), "Scrolled dx=0 dy=100 in Text Editor over 3 events"},
      {JSON::object({{"dy", 1}}), "Scrolled dx=0 dy=1 in Text Editor over 3 events"},
      {JSON::object({{"dy", 50}, {"steps", 100}, {"gap_ms", 0}}),
       "Scrolled dx=0 dy=50 in Text Editor over 50 events"},
      {JSON::object({{"dx", 9}, {"dy", "-40"}, {"steps", 7}}),
       "Scrolled dx=9 dy=-40 in Text Editor over 7 events"},
  };
  for (const auto& c : cases) EXPECT_EQ(ok("scroll_mouse", c.arguments), c.result);
}

TEST_F(PointerTools, AScrollOnTheMirrorGoesToTheSystemAtItsCentre) {
  startWith("w2");
  EXPECT_EQ(ok("scroll_mouse", JSON::object({{"dy", -120}})),
            "Scrolled dx=0 dy=-120 in Corvane over 6 events");
  for (const MousePost& p : sent()) {
    EXPECT_EQ(p, (MousePost{.to = HID, .type = 22, .x = 295, .y = 502, .wheel1 = -20}));
  }
  EXPECT_EQ(sent().size(), 6u);
}

}  // namespace
}  // namespace corvane::testing

namespace corvane::testing {
namespace {

// ---- The catalogue ----

TEST_F(PointerTools, TheSixToolsTakeTheirPlacesWithTheirSchemas) {
  start();
  const JSON list = *server->handle(
      JSON::object({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}}));
  std::map<std::string, JSON> tools;
  std::vector<std::string> names;
  for (const JSON& tool : list.find("result")->find("tools")->asArray()) {
    names.push_back(tool.find("name")->asString());
    tools[names.back()] = tool;
  }
  // The order is the registry's (registerTools); the conformance client pins it.
  EXPECT_EQ(names, server->order());
  const std::pair<const char*, const char*> schemas[] = {
      {"mouse_mode",
       R"({"properties":{"turn":{"default":"read","title":"Turn","type":"string"}},"type":"object"})"},
      {"move_mouse",
       R"({"properties":{"window_relative":{"default":true,"title":"Window Relative","type":"boolean"},)"
       R"("x":{"title":"X","type":"number"},"y":{"title":"Y","type":"number"}},"required":["x","y"],)"
       R"("type":"object"})"},
      {"nudge_mouse",
       R"({"properties":{"dx":{"title":"Dx","type":"number"},"dy":{"title":"Dy","type":"number"},)"
       R"("gap_ms":{"default":80,"title":"Gap Ms","type":"integer"},)"
       R"("step":{"default":10,"title":"Step","type":"number"}},"required":["dx","dy"],"type":"object"})"},
      {"click_mouse",
       R"({"properties":{"action":{"default":"click","title":"Action","type":"string"},)"
       R"("button":{"default":"left","title":"Button","type":"string"},)"
       R"("count":{"default":1,"title":"Count","type":"integer"},)"
       R"("gap_ms":{"default":90,"title":"Gap Ms","type":"integer"},)"
       R"("hold_ms":{"default":60,"title":"Hold Ms","type":"integer"},)"
       R"("via":{"default":"auto","title":"Via","type":"string"},)"
       R"("window_relative":{"default":true,"title":"Window Relative","type":"boolean"},)"
       R"("x":{"anyOf":[{"type":"number"},{"type":"null"}],"default":null,"title":"X"},)"
       R"("y":{"anyOf":[{"type":"number"},{"type":"null"}],"default":null,"title":"Y"}},"type":"object"})"},
      {"drag_mouse",
       R"({"properties":{"button":{"default":"left","title":"Button","type":"string"},)"
       R"("dwell_ms":{"default":400,"title":"Dwell Ms","type":"integer"},)"
       R"("gap_ms":{"default":22,"title":"Gap Ms","type":"integer"},)"
       R"("path":{"items":{"items":{"type":"number"},"type":"array"},"title":"Path","type":"array"},)"
       R"("pause_ms":{"default":0,"title":"Pause Ms","type":"integer"},)"
       R"("press_ms":{"default":120,"title":"Press Ms","type":"integer"},)"
       R"("step":{"default":8,"title":"Step","type":"number"},)"
       R"("via":{"default":"auto","title":"Via","type":"string"}},"required":["path"],"type":"object"})"},
      {"scroll_mouse",
       R"({"properties":{"dx":{"default":0,"title":"Dx","type":"integer"},)"
       R"("dy":{"default":0,"title":"Dy","type":"integer"},)"
       R"("gap_ms":{"default":25,"title":"Gap Ms","type":"integer"},)"
       R"("steps":{"default":6,"title":"Steps","type":"integer"},)"
       R"("via":{"default":"auto","title":"Via","type":"string"},)"
       R"("window_relative":{"default":true,"title":"Window Relative","type":"boolean"},)"
       R"("x":{"anyOf":[{"type":"number"},{"type":"null"}],"default":null,"title":"X"},)"
       R"("y":{"anyOf":[{"type":"number"},{"type":"null"}],"default":null,"title":"Y"}},"type":"object"})"},
  };
  for (const auto& [name, schema] : schemas) {
    ASSERT_TRUE(tools.contains(name)) << name;
    EXPECT_EQ(writeJSON(*tools[name].find("inputSchema")), schema) << name;
  }
  const std::pair<const char*, const char*> firstLines[] = {
      {"mouse_mode", "Read or set the selected window's mouse mode (Corvane's ctrl+option mode).\n\n"},
      {"move_mouse", "Move the pointer to a point in the selected window. One event, no checking.\n\n"},
      {"nudge_mouse", "Move the pointer BY a relative amount: the primitive a mirrored phone understands.\n\n"},
      {"click_mouse", "Press, release, or click a mouse button in the selected window.\n\n"},
      {"drag_mouse", "Press, move through one or more relative segments, then release - one gesture.\n\n"},
      {"scroll_mouse", "Scroll the wheel in the selected window, vertically and/or horizontally.\n\n"},
  };
  for (const auto& [name, first] : firstLines) {
    const std::string& description = tools[name].find("description")->asString();
    EXPECT_TRUE(description.starts_with(first)) << name;
    EXPECT_FALSE(description.ends_with("\n")) << name;
  }
}

}  // namespace
}  // namespace corvane::testing
