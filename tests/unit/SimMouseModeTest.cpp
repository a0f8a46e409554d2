// The mirroring app's mouse mode on the simulated desktop: the activation chord toggles it
// while the mirror window is key, losing key clears it, and the toolbar child shows it while
// the cursor is inside the window.

#include "SimFixture.hpp"

namespace corvane::sim {
namespace {

class MouseMode : public SimFixture {
 protected:
  void SetUp() override {
    requestFocus(MIRROR, PHONE);
    events().warpCursor(desk().frame(MIRROR, PHONE)->centre());
  }
};

TEST_F(MouseMode, TheChordTogglesTheModeOfTheKeyMirrorWindow) {
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), false);
  tapChord(MIRROR);
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), true);
  tapChord(MIRROR);
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), false);
  const auto changes = lines("mouseMode");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], JSON::object({{"t", 0}, {"op", "mouseMode"}, {"pid", MIRROR},
                                      {"window", PHONE}, {"on", true}, {"why", "chord"}}));
}

TEST_F(MouseMode, ModifiersMayBeReleasedInAnyOrder) {
  events().postToPid(MIRROR, Event::flagsChanged(58, EventFlag::option));
  events().postToPid(MIRROR, Event::flagsChanged(59, EventFlag::control | EventFlag::option));
  events().postToPid(MIRROR, Event::flagsChanged(58, EventFlag::control));  // option up first
  events().postToPid(MIRROR, Event::flagsChanged(59, 0));
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), true);
}

struct NotAChord {
  const char* name;
  std::vector<Event> events;
};

class NotChords : public MouseMode, public ::testing::WithParamInterface<NotAChord> {};

TEST_P(NotChords, LeaveTheModeAlone) {
  for (const Event& e : GetParam().events) events().postToPid(MIRROR, e);
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), false);
}

constexpr auto CTRL = EventFlag::control;
constexpr auto OPT = EventFlag::option;
INSTANTIATE_TEST_SUITE_P(
    Sim, NotChords,
    ::testing::Values(
        NotAChord{"half", {Event::flagsChanged(59, CTRL), Event::flagsChanged(59, 0)}},
        NotAChord{"withAKey",
                  {Event::flagsChanged(59, CTRL), Event::flagsChanged(58, CTRL | OPT),
                   Event::keyDown(0, CTRL | OPT), Event::keyUp(0, CTRL | OPT),
                   Event::flagsChanged(58, CTRL), Event::flagsChanged(59, 0)}},
        NotAChord{"withCommand",
                  {Event::flagsChanged(59, CTRL), Event::flagsChanged(58, CTRL | OPT),
                   Event::flagsChanged(55, CTRL | OPT | EventFlag::command),
                   Event::flagsChanged(55, CTRL | OPT), Event::flagsChanged(58, CTRL),
                   Event::flagsChanged(59, 0)}},
        NotAChord{"stillHeld", {Event::flagsChanged(59, CTRL), Event::flagsChanged(58, CTRL | OPT)}}),
    [](const auto& info) { return info.param.name; });

TEST_F(MouseMode, TheChordDoesNothingWhileTheWindowIsNotKey) {
  requestFocus(EDITOR, PAGE);
  tapChord(MIRROR);
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), false);
  requestFocus(MIRROR, SETTINGS);  // the app's own settings window is no mirror
  tapChord(MIRROR);
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), false);
  EXPECT_EQ(desk().mouseMode(MIRROR, SETTINGS), false);
}

TEST_F(MouseMode, KeyLostBetweenPressAndReleaseCancelsTheChord) {
  events().postToPid(MIRROR, Event::flagsChanged(59, CTRL));
  events().postToPid(MIRROR, Event::flagsChanged(58, CTRL | OPT));
  requestFocus(EDITOR, PAGE);
  requestFocus(MIRROR, PHONE);
  events().postToPid(MIRROR, Event::flagsChanged(58, CTRL));
  events().postToPid(MIRROR, Event::flagsChanged(59, 0));
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), false);
}

TEST_F(MouseMode, TheModeClearsWhenTheWindowLosesKey) {
  tapChord(MIRROR);
  ASSERT_EQ(desk().mouseMode(MIRROR, PHONE), true);
  desk().apply({.pid = EDITOR, .what = change::Activate{}});
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), false);
  EXPECT_EQ(*lines("mouseMode").back().find("why"), JSON("lost key"));

  requestFocus(MIRROR, PHONE);
  tapChord(MIRROR);
  requestFocus(MIRROR, SETTINGS);  // another window of the same app takes key
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), false);

  requestFocus(MIRROR, PHONE);
  tapChord(MIRROR);
  ax().setAttribute(window(MIRROR, PHONE), "AXMinimized", true);
  EXPECT_EQ(desk().mouseMode(MIRROR, PHONE), false);
}

TEST_F(MouseMode, TheToolbarShowsOnlyWithTheModeOffAndTheCursorInside) {
  const std::vector<std::string> withToolbar{"AXToolbar", "AXGroup"};
  const std::vector<std::string> without{"AXGroup"};
  EXPECT_EQ(childRoles(MIRROR, PHONE), withToolbar);
  events().warpCursor({5, 5});
  EXPECT_EQ(childRoles(MIRROR, PHONE), without);
  EXPECT_EQ(childRoles(MIRROR, SETTINGS), withToolbar) << "ordinary windows keep their title bar";
  events().warpCursor({200, 400});
  tapChord(MIRROR);
  EXPECT_EQ(childRoles(MIRROR, PHONE), without);
  tapChord(MIRROR);
  EXPECT_EQ(childRoles(MIRROR, PHONE), withToolbar);
}

TEST_F(MouseMode, AHiddenToolbarElementReadsNothingUntilItShowsAgain) {
  const auto children = axAs<ElementList>(ax().attribute(window(MIRROR, PHONE), "AXChildren"));
  ASSERT_TRUE(children && children->size() == 2);
  const Element toolbar = (*children)[0];
  tapChord(MIRROR);
  EXPECT_FALSE(ax().attribute(toolbar, "AXRole").has_value());
  tapChord(MIRROR);
  EXPECT_EQ(axAs<std::string>(ax().attribute(toolbar, "AXRole")), "AXToolbar");
}

TEST_F(MouseMode, PointerEventsAtTheHardwareLevelCarryTheCursor) {
  events().postToPid(MIRROR, Event::mouse(EventType::mouseMoved, {5, 5}, 0));
  EXPECT_EQ(childRoles(MIRROR, PHONE).size(), 2u) << "events posted to a process leave the cursor";
  events().postToSystem(Event::mouse(EventType::mouseMoved, {5, 5}, 0));
  EXPECT_EQ(desk().cursor(), (Point{5, 5}));
  EXPECT_EQ(childRoles(MIRROR, PHONE).size(), 1u);
}

TEST(SimMirrorWindow, ChildrenWithUnreadableRolesAndNoChildrenAtAll) {
  Scenario s;
  AppSpec& app = s.addApp(MIRROR, "Corvane", "com.example.corvane");
  app.mirror = true;
  app.frontmost = true;
  app.addWindow("Silent", {0, 0, 100, 100}).children = {std::nullopt, std::nullopt};
  app.addWindow("Empty", {200, 0, 100, 100}).children = {};
  s.cursor = Point{50, 50};
  SimDesktop desk(s);
  Accessibility& ax = desk.accessibility();
  const auto windows = axAs<ElementList>(ax.attribute(ax.applicationElement(MIRROR), "AXWindows"));
  ASSERT_TRUE(windows && windows->size() == 2);
  const auto silent = axAs<ElementList>(ax.attribute((*windows)[0], "AXChildren"));
  ASSERT_TRUE(silent && silent->size() == 2);
  EXPECT_FALSE(ax.attribute((*silent)[0], "AXRole").has_value());
  EXPECT_EQ(axAs<ElementList>(ax.attribute((*windows)[1], "AXChildren")), ElementList{});
}

}  // namespace
}  // namespace corvane::sim
