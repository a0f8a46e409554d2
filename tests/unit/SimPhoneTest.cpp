// The phone a mirror window shows on the simulated desktop: its relative pointer with gain,
// acceleration, clamping and fading; taps on its home screen icons; the Home and Spotlight
// shortcuts; and how captures draw it.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "PngPixels.hpp"
#include "SimFixture.hpp"
#include "os/SystemProcess.hpp"
#include "platform/sim/SimPhone.hpp"
#include "platform/sim/SimRender.hpp"
#include "platform/sim/SimScenarioFile.hpp"

namespace corvane::sim {
namespace {

constexpr Point START{195, 422};           // the centre of the 390 x 844 phone
constexpr Point MAPS_CENTRE{48.75, 115.6};  // the first icon of the default home screen

class Phone : public SimFixture {
 protected:
  // The phone window key, the cursor parked on it, mouse mode on.
  void SetUp() override {
    requestFocus(MIRROR, PHONE);
    events().warpCursor(desk().frame(MIRROR, PHONE)->centre());
    tapChord(MIRROR);
    ASSERT_EQ(desk().mouseMode(MIRROR, PHONE), true);
  }

  static Event step(std::optional<std::int64_t> dx, std::optional<std::int64_t> dy,
                    EventType type = EventType::mouseMoved) {
    Event e = Event::mouse(type, {295, 502}, 0);
    e.deltaX = dx;
    e.deltaY = dy;
    return e;
  }
  void nudge(std::optional<std::int64_t> dx, std::optional<std::int64_t> dy, Pid to = MIRROR) {
    events().postToPid(to, step(dx, dy));
  }
  Point pointer() { return desk().phonePointer(MIRROR, PHONE).value(); }

  // The aiming loop a client runs: small steps at the plain gain until the pointer is there.
  void aimAt(Point target) {
    for (int i = 0; i < 200; ++i) {
      const Point at = pointer();
      const auto dx = std::clamp<std::int64_t>(std::lround((target.x - at.x) / 1.6), -10, 10);
      const auto dy = std::clamp<std::int64_t>(std::lround((target.y - at.y) / 1.6), -10, 10);
      if (dx == 0 && dy == 0) return;
      nudge(dx, dy);
    }
  }

  // A click as the server sends it to a mirror window: through the system stream at the cursor.
  void click() {
    const Point c = desk().cursor();
    events().postToSystem(Event::mouse(EventType::leftMouseDown, c, 0));
    events().postToSystem(Event::mouse(EventType::leftMouseUp, c, 0));
  }
};

// ---- Movement ----

struct GainCase {
  const char* name;
  std::int64_t dx, dy;
  bool held;  // a press on empty screen first
  EventType type;
  Point moved;
};

class Gain : public Phone, public ::testing::WithParamInterface<GainCase> {};

TEST_P(Gain, MovesThePointerByTheStepTimesTheGain) {
  const GainCase& c = GetParam();
  if (c.held) events().postToPid(MIRROR, Event::mouse(EventType::leftMouseDown, {295, 502}, 0));
  events().postToPid(MIRROR, step(c.dx, c.dy, c.type));
  EXPECT_NEAR(pointer().x - START.x, c.moved.x, 1e-9);
  EXPECT_NEAR(pointer().y - START.y, c.moved.y, 1e-9);
  EXPECT_EQ(desk().phonePointerVisible(MIRROR, PHONE), true);
}

constexpr auto MOVED = EventType::mouseMoved;
INSTANTIATE_TEST_SUITE_P(
    Sim, Gain,
    ::testing::Values(
        GainCase{"small", 5, 0, false, MOVED, {8, 0}},
        GainCase{"largestPlain", 10, -10, false, MOVED, {16, -16}},
        GainCase{"accelerated", 20, 0, false, MOVED, {44.8, 0}},  // 1.6 x 1.4
        GainCase{"acceleratedByTheLargerAxis", 30, -5, false, MOVED, {86.4, -14.4}},
        GainCase{"heldSmall", 5, 0, true, MOVED, {4, 0}},
        GainCase{"heldAccelerated", 20, 0, true, MOVED, {22.4, 0}},
        GainCase{"dragged", 0, 5, false, EventType::leftMouseDragged, {0, 4}},
        GainCase{"rightDragged", -5, 0, false, EventType::rightMouseDragged, {-4, 0}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Phone, AStepWithoutMovementLeavesThePointerHidden) {
  EXPECT_EQ(desk().phonePointer(MIRROR, PHONE), START);
  EXPECT_EQ(desk().phonePointerVisible(MIRROR, PHONE), false) << "hidden until it first moves";
  nudge(std::nullopt, std::nullopt);
  nudge(0, 0);
  EXPECT_EQ(pointer(), START);
  EXPECT_EQ(desk().phonePointerVisible(MIRROR, PHONE), false);
  nudge(std::nullopt, 5);
  EXPECT_EQ(pointer(), (Point{START.x, START.y + 8}));
}

TEST_F(Phone, ThePointerStopsAtTheScreensEdges) {
  nudge(-1000, -1000);
  EXPECT_EQ(pointer(), (Point{0, 0}));
  nudge(0, 1000);
  EXPECT_EQ(pointer(), (Point{0, 844}));
  constexpr auto BIG = std::numeric_limits<std::int64_t>::max();
  constexpr auto SMALL = std::numeric_limits<std::int64_t>::min();
  nudge(BIG, SMALL);
  EXPECT_EQ(pointer(), (Point{390, 0}));
}

TEST_F(Phone, MovementReachesThePhoneOnlyInMouseModeWhileTheWindowIsKey) {
  nudge(5, 0, EDITOR);
  EXPECT_EQ(pointer(), START) << "posted to another app";
  events().postToSystem(step(5, 0));
  EXPECT_EQ(pointer(), (Point{START.x + 8, START.y})) << "the system stream reaches the app in front";
  tapChord(MIRROR);
  nudge(5, 0);
  EXPECT_EQ(pointer(), (Point{START.x + 8, START.y})) << "mode off";
  tapChord(MIRROR);
  requestFocus(EDITOR, PAGE);
  nudge(5, 0);
  EXPECT_EQ(pointer(), (Point{START.x + 8, START.y})) << "not key (and the mode went with it)";
}

TEST_F(Phone, ThePointerFadesAfterFourAndAHalfSecondsWithoutMovement) {
  nudge(5, 0);
  sleep(4.4);
  EXPECT_EQ(desk().phonePointerVisible(MIRROR, PHONE), true);
  nudge(1, 0);  // movement starts the time again
  sleep(4.4);
  EXPECT_EQ(desk().phonePointerVisible(MIRROR, PHONE), true);
  sleep(0.1);
  EXPECT_EQ(desk().phonePointerVisible(MIRROR, PHONE), false);
  EXPECT_EQ(pointer(), (Point{START.x + 9.6, START.y})) << "fading leaves it where it was";
}

// ---- Taps and shortcuts ----

TEST_F(Phone, AClickOnAnIconOpensItsApp) {
  aimAt(MAPS_CENTRE);
  click();
  EXPECT_EQ(desk().phoneApp(MIRROR, PHONE), "Maps");
  const auto opened = lines("phoneApp");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(*opened[0].find("pid"), JSON(MIRROR));
  EXPECT_EQ(*opened[0].find("window"), JSON(PHONE));
  EXPECT_EQ(*opened[0].find("app"), JSON("Maps"));
  EXPECT_EQ(*opened[0].find("why"), JSON("tap"));

  click();  // inside an open app a click does nothing special
  EXPECT_EQ(lines("phoneApp").size(), 1u);
}

TEST_F(Phone, ClicksThatMissTheIconsDoNothing) {
  const Point mapsGlobal{100 + MAPS_CENTRE.x, 80 + MAPS_CENTRE.y};
  // The phone acts at its own pointer, not at the event's location.
  events().postToPid(MIRROR, Event::mouse(EventType::leftMouseDown, mapsGlobal, 0));
  events().postToPid(MIRROR, Event::mouse(EventType::leftMouseUp, mapsGlobal, 0));
  aimAt(MAPS_CENTRE);
  events().postToPid(MIRROR, Event::mouse(EventType::leftMouseDown, mapsGlobal, 0));
  nudge(0, 100);  // dragged off the icon before the release
  events().postToPid(MIRROR, Event::mouse(EventType::leftMouseUp, mapsGlobal, 0));
  aimAt(MAPS_CENTRE);
  events().warpCursor({5, 5});
  click();  // through the system stream with the cursor outside the window
  events().postToPid(MIRROR, Event::mouse(EventType::rightMouseDown, mapsGlobal, 1));
  events().postToPid(MIRROR, Event::mouse(EventType::rightMouseUp, mapsGlobal, 1));
  EXPECT_EQ(desk().phoneApp(MIRROR, PHONE), "Home");
  EXPECT_TRUE(lines("phoneApp").empty());
}

TEST_F(Phone, APressEndsWhenTheModeGoesOff) {
  aimAt(MAPS_CENTRE);
  const Point before = pointer();
  events().postToPid(MIRROR, Event::mouse(EventType::leftMouseDown, {295, 502}, 0));
  tapChord(MIRROR);
  tapChord(MIRROR);
  events().postToPid(MIRROR, Event::mouse(EventType::leftMouseUp, {295, 502}, 0));
  EXPECT_EQ(desk().phoneApp(MIRROR, PHONE), "Home");
  nudge(5, 0);
  EXPECT_NEAR(pointer().x - before.x, 8, 1e-9) << "no longer held";
}

TEST_F(Phone, HomeReturnsToTheHomeScreen) {
  aimAt(MAPS_CENTRE);
  click();
  ASSERT_EQ(desk().phoneApp(MIRROR, PHONE), "Maps");
  typeKey(MIRROR, 4);  // h without command is no shortcut
  EXPECT_EQ(desk().phoneApp(MIRROR, PHONE), "Maps");
  typeKey(MIRROR, 4, EventFlag::command);
  EXPECT_EQ(desk().phoneApp(MIRROR, PHONE), "Home");
  EXPECT_EQ(*lines("phoneApp").back().find("app"), JSON("Home"));
  EXPECT_EQ(*lines("phoneApp").back().find("why"), JSON("home"));
}

TEST_F(Phone, SpotlightOpensTheTopHitForTheTypedName) {
  typeKey(MIRROR, 4, EventFlag::command);
  typeKey(MIRROR, 49, EventFlag::command);
  for (char c : std::string("not")) {
    Event down = Event::keyDown(0);
    down.text = std::string(1, c);
    events().postToPid(MIRROR, down);
  }
  typeKey(MIRROR, 36);
  EXPECT_EQ(desk().phoneApp(MIRROR, PHONE), "Notes");
  EXPECT_EQ(*lines("phoneApp").back().find("why"), JSON("spotlight"));

  typeKey(MIRROR, 49, EventFlag::command);
  typeKey(MIRROR, 7);  // x: no app
  typeKey(MIRROR, 36);
  EXPECT_EQ(desk().phoneApp(MIRROR, PHONE), "Notes");
}

TEST_F(Phone, ShortcutsNeedTheMirrorWindowKey) {
  requestFocus(MIRROR, SETTINGS);
  typeKey(MIRROR, 4, EventFlag::command);
  EXPECT_TRUE(lines("phoneApp").empty());
  EXPECT_FALSE(desk().phoneApp(MIRROR, SETTINGS).has_value()) << "the settings window has no phone";
}

// ---- Captures ----

class PhoneCapture : public Phone {
 protected:
  void TearDown() override { std::filesystem::remove(path_); }

  // The whole phone window at scale 2.
  RgbaImage capture() {
    EXPECT_EQ(desk().capture().captureRect({100, 80, 390, 844}, path_, {}).status, 0);
    std::ifstream in(path_, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return decodePng(bytes.str()).value();
  }
  // The pixel under a point of the window.
  static Rgb at(const RgbaImage& image, Point p) {
    return image.at(static_cast<std::uint32_t>(p.x * 2), static_cast<std::uint32_t>(p.y * 2));
  }

 private:
  std::string path_ = os::temporaryDirectory() + "cvmcp-phone-test-" + std::to_string(getpid()) + ".png";
};

TEST_F(PhoneCapture, ShowsThePointerWhereItIsAndNotOnceFaded) {
  nudge(5, 0);  // to (203, 422)
  const RgbaImage image = capture();
  ASSERT_EQ(image.width, 780u);
  EXPECT_EQ(at(image, {203, 422}), PHONE_POINTER);
  EXPECT_EQ(at(image, {203, 415.5}), PHONE_POINTER) << "14 points across";
  EXPECT_EQ(at(image, {210.5, 422}), PHONE_WALLPAPER);
  EXPECT_EQ(at(image, {203, 414.5}), PHONE_WALLPAPER);
  EXPECT_EQ(at(image, MAPS_CENTRE), defaultPhoneIcons()[0].colour);
  EXPECT_EQ(at(image, {17.6, 84.5}), PHONE_WALLPAPER) << "icons have rounded corners";
  EXPECT_EQ(at(image, {196, 431}), PHONE_WALLPAPER) << "no Mac cursor in mouse mode";
  sleep(4.5);
  EXPECT_EQ(at(capture(), {203, 422}), PHONE_WALLPAPER);
}

TEST_F(PhoneCapture, TheMacCursorAndTitleBarShowWithTheModeOff) {
  tapChord(MIRROR);
  const RgbaImage image = capture();
  EXPECT_EQ(at(image, {196, 431}), CURSOR);
  EXPECT_EQ(at(image, {195, 10}), TITLE_BAR);
}

TEST_F(PhoneCapture, AnOpenAppFillsTheScreenUnderItsHeader) {
  aimAt(MAPS_CENTRE);
  click();
  const RgbaImage image = capture();
  const Rgb maps = defaultPhoneIcons()[0].colour;
  EXPECT_EQ(at(image, {300, 600}), maps);
  EXPECT_EQ(at(image, {300, 50}), appHeaderColour(maps));
  EXPECT_EQ(at(image, MAPS_CENTRE), PHONE_POINTER);
}

TEST_F(PhoneCapture, AWindowInFrontCoversThePhone) {
  nudge(5, 0);
  // Over the pointer at global (303, 502).
  desk().apply({MIRROR, SETTINGS, change::Move{{250, 450}}});
  requestFocus(MIRROR, SETTINGS);
  EXPECT_NE(at(capture(), {203, 422}), PHONE_POINTER);
}

// ---- Scenario files ----

TEST(SimPhoneScenario, IconsAndGainComeFromTheWindow) {
  const Scenario s = parseScenario(*readJSON(R"({"apps": [{"pid": 1, "mirror": true, "windows": [
      {"title": "P", "frame": [0, 0, 400, 800], "pointerGain": 2,
       "icons": [{"name": "Wallet", "colour": "#10a0Ff"}, {"name": "Books"}]}]}]})"));
  const WindowSpec& w = s.apps[0].windows[0];
  EXPECT_EQ(w.pointerGain, 2);
  ASSERT_TRUE(w.icons.has_value());
  ASSERT_EQ(w.icons->size(), 2u);
  EXPECT_EQ((*w.icons)[0].colour, (Rgb{0x10, 0xa0, 0xff}));
  EXPECT_EQ((*w.icons)[1].name, "Books");
  EXPECT_EQ((*w.icons)[1].colour, defaultPhoneIcons()[1].colour);

  SimDesktop desk(s);
  EXPECT_EQ(desk.phoneApp(1, "P"), "Home");
}

TEST(SimPhoneScenario, ABadIconListIsRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([{"name": "A", "color": "#000000"}])", "apps[0].windows[0].icons[0].color: unknown member"},
      {R"([{"name": "A", "colour": "red"}])",
       "apps[0].windows[0].icons[0].colour: expected a colour as \"#rrggbb\""},
      {R"([{"colour": "#000000"}])", "apps[0].windows[0].icons[0].name: missing"},
      {R"([{"name": ""}])", "apps[0].windows[0].icons[0].name: must not be empty"},
      {R"([{"name": "A"}, {"name": "A"}])", "apps[0].windows[0].icons[1].name: 'A' is used twice"},
      {R"({"name": "A"})", "apps[0].windows[0].icons: expected a list of icons"},
  };
  for (const auto& [icons, message] : cases) {
    const std::string text =
        std::string(R"({"apps": [{"pid": 1, "windows": [{"icons": )") + icons + "}]}]}";
    try {
      parseScenario(*readJSON(text));
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ScenarioError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  EXPECT_THROW(parseScenario(*readJSON(R"({"apps": [{"pid": 1, "windows": [{"pointerGain": 0}]}]})")),
               ScenarioError);
}

}  // namespace
}  // namespace corvane::sim
