// Where the pointer tools press, click, scroll and drag on the simulated desktop: a point that
// shows another window (one stacked above the target, or a neighbour) is refused before anything
// is sent; a drag on an ordinary window runs from where the pointer was put there along the path;
// every value used in place of the one asked for is said. The demo desktop's Text Editor (w1,
// 620,520 640x400) is partly under an always-on-top note (1100,500 300x200).

#include <gtest/gtest.h>

#include "EngineFixture.hpp"

namespace corvane::testing {
namespace {

constexpr Pid EDITOR = 502, NOTES = 600;

class PointerAim : public ToolFixture {
 protected:
  void SetUp() override {
    scenario = sim::demoScenario();
    sim::AppSpec& notes = scenario.addApp(NOTES, "Sticky Notes", "com.example.sticky");
    sim::WindowSpec& note = notes.addWindow("Shopping list", {1100, 500, 300, 200});
    note.layer = 3;  // above ordinary windows, as an always-on-top window is
  }

  // Lists the desktop and selects the app's window; the journal is read from there on.
  void selectFirst(const char* app, const char* title = "") {
    start();
    ok("list_windows");
    ok("select_window", JSON::object({{"app", app}, {"title_contains", title}}));
    from = mark();
  }
  void selectEditor() { selectFirst("Text Editor"); }

  std::vector<MousePost> sent() { return mousePosts(from); }
  static Point at(const MousePost& p) { return {p.x.value_or(-1), p.y.value_or(-1)}; }
};

struct Aim {
  const char* what;
  const char* tool;
  JSON arguments;
  std::string refusal;  // empty: sent
};

const std::string COVERED_BY_NOTE =
    "of Text Editor is covered by Sticky Notes (Shopping list); nothing was sent.";

TEST_F(PointerAim, APointThatShowsAnotherWindowIsRefusedBeforeAnythingIsSent) {
  const Aim aims[] = {
      {"covered window point", "click_mouse", JSON::object({{"x", 500}, {"y", 50}}),
       "The point (500, 50) " + COVERED_BY_NOTE},
      {"clamped onto the covered part", "click_mouse", JSON::object({{"x", 900}, {"y", 50}}),
       "The point (900, 50) " + COVERED_BY_NOTE},
      {"visible window point", "click_mouse", JSON::object({{"x", 100}, {"y", 100}}), ""},
      {"scroll at a covered point", "scroll_mouse", JSON::object({{"dy", 5}, {"x", 600}, {"y", 20}}),
       "The point (600, 20) " + COVERED_BY_NOTE},
      {"scroll at a visible point", "scroll_mouse", JSON::object({{"dy", 5}, {"x", 479}, {"y", 20}}), ""},
      {"global point over the note", "click_mouse",
       JSON::object({{"x", 1300}, {"y", 600}, {"window_relative", false}}),
       "The point (1300, 600) " + COVERED_BY_NOTE},
      {"global point over the phone", "scroll_mouse",
       JSON::object({{"dy", 5}, {"x", 200.5}, {"y", 300}, {"window_relative", false}}),
       "The point (200.5, 300) of Text Editor is covered by Corvane (Demo iPhone); nothing was sent."},
      {"global point over no window", "click_mouse",
       JSON::object({{"x", 1450}, {"y", 30}, {"window_relative", false}}),
       "The point (1450, 30) of Text Editor lies outside its window, where no window is shown; "
       "nothing was sent."},
      {"global point on the editor", "click_mouse",
       JSON::object({{"x", 700}, {"y", 600}, {"window_relative", false}}), ""},
  };
  for (const Aim& aim : aims) {
    SCOPED_TRACE(aim.what);
    selectEditor();
    const Outcome outcome = call(aim.tool, aim.arguments);
    if (aim.refusal.empty()) {
      EXPECT_FALSE(outcome.isError) << outcome.text;
      EXPECT_FALSE(sent().empty());
      for (const MousePost& p : sent()) EXPECT_EQ(p.to, EDITOR);
    } else {
      EXPECT_TRUE(outcome.isError);
      EXPECT_EQ(outcome.text, aim.refusal);
      EXPECT_TRUE(sent().empty()) << "not even the move";
    }
  }
}

TEST_F(PointerAim, WhereThePointerWasPutIsCheckedForTheNextPressAndScroll) {
  selectEditor();
  ok("move_mouse", JSON::object({{"x", 500}, {"y", 50}}));
  from = mark();
  for (const auto& [tool, arguments] : {
           std::pair{"click_mouse", JSON::object()},
           std::pair{"scroll_mouse", JSON::object({{"dy", 3}})},
           std::pair{"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({-100, 0})})}})},
       }) {
    EXPECT_EQ(fails(tool, arguments), "The point (500, 50) " + COVERED_BY_NOTE) << tool;
  }
  EXPECT_TRUE(sent().empty());
}

TEST_F(PointerAim, ADragOnAnOrdinaryWindowRunsFromWhereThePointerWasPut) {
  struct Drag {
    const char* what;
    std::optional<Point> putAt;  // window-relative move_mouse before the drag
    JSON path;
    Point press;
    Point release;
    std::string answer;
  };
  const Drag drags[] = {
      {"from the centre", std::nullopt, JSON::array({JSON::array({100, 0})}), {940, 720},
       {1040, 720},
       "Dragged left through 1 segment(s), total (100, 0) over 13 step(s) in Text Editor"},
      {"from the last move", Point{10, 10}, JSON::array({JSON::array({100, 0}), JSON::array({0, 40})}),
       {630, 530}, {730, 570},
       "Dragged left through 2 segment(s), total (100, 40) over 18 step(s) in Text Editor"},
      {"stopped by the screen's edge", Point{10, 10}, JSON::array({JSON::array({5000, 0})}),
       {630, 530}, {1511, 530},
       "Dragged left through 1 segment(s), total (881, 0) over 50 step(s) in Text Editor (the "
       "screen's edge stopped the pointer; the path asked for (5000, 0); step 500 lowered to 100)"},
  };
  for (const Drag& drag : drags) {
    SCOPED_TRACE(drag.what);
    selectEditor();
    if (drag.putAt) ok("move_mouse", JSON::object({{"x", drag.putAt->x}, {"y", drag.putAt->y}}));
    from = mark();
    JSON arguments = JSON::object({{"path", drag.path}, {"press_ms", 0}, {"dwell_ms", 0}});
    if (std::string(drag.what) == "stopped by the screen's edge") arguments.set("step", 500);
    EXPECT_EQ(ok("drag_mouse", arguments), drag.answer);
    const std::vector<MousePost> posts = sent();
    ASSERT_GE(posts.size(), 3u);
    EXPECT_EQ(posts.front().type, 1);
    EXPECT_EQ(at(posts.front()), drag.press);
    EXPECT_EQ(posts.back().type, 2);
    EXPECT_EQ(at(posts.back()), drag.release);
    for (size_t i = 1; i + 1 < posts.size(); ++i) {
      EXPECT_EQ(posts[i].type, 5);
      EXPECT_EQ(posts[i].to, EDITOR);
      EXPECT_LE(posts[i].x.value_or(0), 1511) << "never past the screen";
    }
    EXPECT_EQ(engine->pointer().lastMouse(), drag.release);
  }
}

TEST_F(PointerAim, AMoveInAnotherWindowLeavesTheDragAtThisWindowsCentre) {
  scenario.addApp(700, "Calculator", "com.example.calculator").addWindow("Calc", {20, 20, 60, 40});
  selectFirst("Calculator");
  ok("move_mouse", JSON::object({{"x", 10}, {"y", 10}}));
  ok("select_window", JSON::object({{"app", "Text Editor"}}));
  from = mark();
  ok("drag_mouse", JSON::object({{"path", JSON::array({JSON::array({8, 0})})}, {"dwell_ms", 0}}));
  EXPECT_EQ(at(sent().front()), (Point{940, 720}));
}

TEST_F(PointerAim, EveryValueUsedInPlaceOfTheOneAskedIsSaid) {
  struct Said {
    const char* tool;
    JSON arguments;
    std::string answer;
  };
  const Said cases[] = {
      {"click_mouse", JSON::object({{"x", 100}, {"y", 900}}),
       "Sent left mouse click in Text Editor (clamped to the window)"},
      {"click_mouse", JSON::object({{"hold_ms", 5000}, {"gap_ms", -4}}),
       "Sent left mouse click in Text Editor (hold_ms 5000 shortened to 2000; gap_ms -4 taken as 0)"},
      {"click_mouse", JSON::object({{"x", -5}, {"y", 10}, {"hold_ms", 0}}),
       "Sent left mouse click in Text Editor (clamped to the window)"},
      {"scroll_mouse", JSON::object({{"dy", 5}, {"x", 100}, {"y", -1}}),
       "Scrolled dx=0 dy=5 in Text Editor over 5 events (clamped to the window)"},
      {"drag_mouse",
       JSON::object({{"path", JSON::array({JSON::array({8, 0})})}, {"step", 0.5}, {"press_ms", 9000},
                     {"dwell_ms", 0}}),
       "Dragged left through 1 segment(s), total (8, 0) over 8 step(s) in Text Editor (step 0.5 "
       "raised to 1; press_ms 9000 shortened to 2000)"},
      {"nudge_mouse", JSON::object({{"dx", 10}, {"dy", 0}, {"gap_ms", 1500}}),
       "Nudged by (10, 0) in 1 step(s) in Text Editor (gap_ms 1500 shortened to 1000)"},
      {"click_mouse", JSON::object({{"x", 10}, {"y", 10}, {"hold_ms", 60}}),
       "Sent left mouse click in Text Editor"},
  };
  for (const Said& said : cases) {
    SCOPED_TRACE(said.answer);
    selectEditor();
    EXPECT_EQ(ok(said.tool, said.arguments), said.answer);
  }
}

}  // namespace
}  // namespace corvane::testing
