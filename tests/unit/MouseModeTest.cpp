// The engine's view of the mirroring app's mouse mode: which windows the chord applies to,
// trusted readings and what they cost, switching with confirmation and retries, the chorded
// window across selections and releases, and the calibration notes.

#include <gtest/gtest.h>

#include "EngineFixture.hpp"

namespace corvane::testing {
namespace {

namespace change = sim::change;
constexpr Pid MIRROR = 501;

class MouseModeEngine : public EngineFixture {
 protected:
  void SetUp() override { scenario = sim::demoScenario(); }

  WindowRef phone() { return engine->windows().find("Corvane", "Demo iPhone").entry; }
  WindowRef editorWindow() { return engine->windows().find("Text Editor", "").entry; }
  sim::WindowSpec& phoneSpec() { return scenario.apps[0].windows[0]; }

  // The modifier-change events posted since `from`: the chord's taps.
  size_t chordEvents(size_t from) {
    size_t n = 0;
    for (const auto& p : posted(from)) n += p.type == 12;
    return n;
  }
  bool phoneMode() { return *desktop->mouseMode(MIRROR, "phone"); }
};

// ---- Which windows, and what a reading says ----

TEST_F(MouseModeEngine, TheChordAppliesByAppNameOrBundleIdInAnyCase) {
  struct Case {
    const char* app;
    const char* bundleId;
    std::vector<std::string> chordApps;
    bool applies;
  };
  const Case cases[] = {
      {"CORVANE", "x.y", {"corvane"}, true},
      {"Mirror", "com.Example.CorVane", {"corvane"}, true},
      {"Text Editor", "com.example.texteditor", {"corvane"}, false},
      {"Text", "Editor", {"text editor"}, true},  // a fragment may span the blank
      {"Corvane", "x", {}, false},
  };
  start();
  for (const auto& c : cases) {
    Settings s;
    s.chordApps = c.chordApps;
    Engine own(*desktop, s, [](std::string_view) {});
    WindowEntry entry;
    entry.app = c.app;
    entry.bundleId = c.bundleId;
    EXPECT_EQ(own.mouseMode().chordApplies(entry), c.applies) << c.app << " " << c.bundleId;
  }
}

TEST_F(MouseModeEngine, ReadingsComeFromTheChildrensRoles) {
  struct Case {
    const char* name;
    std::function<void(sim::WindowSpec&)> change;
    std::optional<bool> reading;
  };
  const Case cases[] = {
      {"toolbar shown: off", [](sim::WindowSpec&) {}, false},
      {"no children: no reading", [](sim::WindowSpec& w) { w.children.clear(); }, std::nullopt},
      {"unreadable roles: on", [](sim::WindowSpec& w) { w.children = {std::nullopt, std::nullopt}; },
       true},
      {"children unreadable", [](sim::WindowSpec& w) { w.unreadable = {"AXChildren"}; },
       std::nullopt},
      {"children not a list", [](sim::WindowSpec& w) { w.undecodable = {"AXChildren"}; },
       std::nullopt},
  };
  for (const auto& c : cases) {
    scenario = sim::demoScenario();
    c.change(phoneSpec());
    start();
    EXPECT_EQ(engine->mouseMode().mouseModeState(*phone(), MOUSE_MODE_SETTLE), c.reading) << c.name;
  }
}

TEST_F(MouseModeEngine, OnlyAReadingWithTheCursorInsideTellsOffFromHidden) {
  scenario.cursor = Point{5, 5};
  start();
  const WindowRef w = phone();
  EXPECT_EQ(engine->mouseMode().rawMouseModeState(*w), true);  // the title bar hides while the cursor is out
  EXPECT_EQ(engine->mouseMode().mouseModeState(*w, MOUSE_MODE_SETTLE), false);
  EXPECT_EQ(desktop->cursor(), (Point{295, 502}));  // parked at the window's centre
}

TEST_F(MouseModeEngine, OffIsReadAtOnceWhileOnAndNoReadingCostTheSettleTime) {
  phoneSpec().children = {"AXGroup"};  // reads on
  start();
  double before = now();
  EXPECT_EQ(engine->mouseMode().mouseModeState(*phone(), MOUSE_MODE_SETTLE), true);
  EXPECT_NEAR(now() - before, 0.6, 1e-9);

  phoneSpec().children = {"AXToolbar"};
  scenario.cursor = Point{295, 502};
  start();
  before = now();
  EXPECT_EQ(engine->mouseMode().mouseModeState(*phone(), MOUSE_MODE_SETTLE), false);
  EXPECT_EQ(now(), before);

  // A window the chord does not apply to: no reading, no waiting, the cursor left alone.
  const size_t from = mark();
  EXPECT_EQ(engine->mouseMode().mouseModeState(*editorWindow(), MOUSE_MODE_SETTLE), std::nullopt);
  EXPECT_EQ(now(), before);
  EXPECT_TRUE(lines("warp", from).empty());
}

TEST_F(MouseModeEngine, WithoutAChordOrChordAppsNothingIsReadTappedOrMoved) {
  for (const bool emptyChord : {true, false}) {
    logLines.clear();
    settings = Settings{};
    if (emptyChord) settings.activateChord = "";
    else settings.chordApps = {};
    start();
    const WindowRef w = phone();
    EXPECT_EQ(engine->mouseMode().mouseModeState(*w, MOUSE_MODE_SETTLE), std::nullopt);
    EXPECT_EQ(engine->mouseMode().setMouseMode(*w, true, 2), std::nullopt);
    engine->select(w);
    EXPECT_EQ(engine->mouseMode().chorded(), nullptr);
    EXPECT_TRUE(lines("warp").empty());
    EXPECT_EQ(chordEvents(0), 0u);
  }
}

// ---- Switching ----

TEST_F(MouseModeEngine, SwitchingOnTapsTheChordOnceAndConfirms) {
  start();
  const WindowRef w = phone();
  EXPECT_EQ(engine->mouseMode().setMouseMode(*w, true, 2), true);
  EXPECT_TRUE(phoneMode());
  EXPECT_EQ(posted(), concat({{mod(59, CTRL), mod(58, CTRL | OPTION), mod(58, CTRL), mod(59, 0)}}));
  EXPECT_EQ(logLines, std::vector<std::string>{"mouse mode ON on Corvane"});
  // The tap holds its modifiers for 0.12 s.
  const auto changes = lines("post");
  EXPECT_NEAR(changes[2].find("t")->asNumber() - changes[1].find("t")->asNumber(), 0.12, 1e-6);
}

TEST_F(MouseModeEngine, AModeAlreadyThereCostsOneReadingAndNoTap) {
  start();
  const WindowRef w = phone();
  engine->mouseMode().setMouseMode(*w, true, 2);
  const size_t from = mark();
  const double before = now();
  EXPECT_EQ(engine->mouseMode().setMouseMode(*w, true, 2), true);
  EXPECT_NEAR(now() - before, settings.focusSettle.count() + 0.6, 1e-9);  // focusing, then one reading
  EXPECT_EQ(chordEvents(from), 0u);
}

TEST_F(MouseModeEngine, AWindowThatNeverTakesTheChordCostsTwoAttemptsAndTwoLogLines) {
  scenario.apps[0].focus = {sim::FocusAnswer::never, 0};  // never key, so the chord never counts
  settings.focusTimeout = Seconds{0.1};
  start();
  EXPECT_EQ(engine->mouseMode().setMouseMode(*phone(), true, 2), false);
  EXPECT_EQ(chordEvents(0), 8u);
  std::erase_if(logLines, [](const std::string& l) { return !l.starts_with("mouse mode"); });
  EXPECT_EQ(logLines, (std::vector<std::string>{"mouse mode did not reach ON on Corvane; retrying",
                                                "mouse mode did not reach ON on Corvane; retrying"}));
}

TEST_F(MouseModeEngine, ZeroAttemptsOnlyRead) {
  start();
  EXPECT_EQ(engine->mouseMode().setMouseMode(*phone(), true, 0), false);
  EXPECT_EQ(chordEvents(0), 0u);
}

TEST_F(MouseModeEngine, AnUnusableChordIsLoggedAndNothingIsTapped) {
  settings.activateChord = "ctrl+hyper";
  start();
  EXPECT_EQ(engine->mouseMode().setMouseMode(*phone(), true, 2), false);
  EXPECT_EQ(chordEvents(0), 0u);
  EXPECT_EQ(logLines,
            std::vector<std::string>{"activation chord 'ctrl+hyper' unusable: Unknown modifier "
                                     "'hyper'. Use: cmd, shift, option, ctrl, fn."});
}

TEST_F(MouseModeEngine, ChordNamesAreCanonicalAndDeduplicated) {
  settings.activateChord = " Control + alt+ctrl";
  start();
  EXPECT_EQ(engine->mouseMode().chordNames(), (std::vector<std::string>{"ctrl", "option"}));
}

// ---- The chorded window ----

class ChordedWindow : public MouseModeEngine {
 protected:
  void SetUp() override {
    MouseModeEngine::SetUp();
    scenario.apps[0].addWindow("Demo iPad", {520, 80, 600, 800}).id = "pad";
  }
  WindowRef pad() { return engine->windows().find("Corvane", "Demo iPad").entry; }
};

TEST_F(ChordedWindow, SelectingAMirrorWindowSwitchesItOnAndRemembersIt) {
  start();
  const WindowRef w = phone();
  engine->select(w);
  EXPECT_EQ(engine->mouseMode().chorded(), w);
  EXPECT_TRUE(phoneMode());
  const size_t from = mark();
  engine->select(w);  // already chorded: nothing posted
  EXPECT_EQ(chordEvents(from), 0u);
  engine->select(editorWindow());  // no chord there: the phone stays chorded
  EXPECT_EQ(engine->mouseMode().chorded(), w);
}

TEST_F(ChordedWindow, ASecondMirrorWindowIsEnteredAfterTheFirstIsRestored) {
  start();
  const WindowRef first = phone();
  const WindowRef second = pad();
  engine->select(first);
  // Restoring the first window comes before the second one is switched on.
  engine->select(second);
  EXPECT_EQ(engine->mouseMode().chorded(), second);
  EXPECT_FALSE(phoneMode());
  EXPECT_TRUE(*desktop->mouseMode(MIRROR, "pad"));
  std::vector<std::string> modes;
  for (const JSON& line : lines("mouseMode")) {
    modes.push_back(line.find("window")->asString() + (line.find("on")->asBool() ? " on" : " off"));
  }
  EXPECT_EQ(modes, (std::vector<std::string>{"Demo iPhone on", "Demo iPhone off", "Demo iPad on"}));
}

TEST_F(ChordedWindow, AClosedChordedWindowIsNotRestored) {
  start();
  engine->select(phone());
  desktop->apply({MIRROR, "phone", change::Close{}});
  const size_t from = mark();
  engine->select(pad());
  EXPECT_TRUE(logged("chorded window is gone; nothing to restore"));
  EXPECT_EQ(engine->mouseMode().chorded(), pad());
  EXPECT_EQ(chordEvents(from), 4u);  // one tap, for the iPad
}

TEST_F(ChordedWindow, AWindowThatStaysOffIsNotRemembered) {
  scenario.apps[0].focus = {sim::FocusAnswer::never, 0};
  settings.focusTimeout = Seconds{0.1};
  start();
  engine->select(phone());
  EXPECT_EQ(engine->mouseMode().chorded(), nullptr);
  EXPECT_TRUE(logged("could not enter mouse mode on Corvane"));
}

TEST_F(ChordedWindow, LeavingSwitchesTheModeOffAndForgets) {
  start();
  engine->select(phone());
  engine->mouseMode().chordLeave();
  EXPECT_EQ(engine->mouseMode().chorded(), nullptr);
  EXPECT_FALSE(phoneMode());
  EXPECT_TRUE(logged("mouse mode OFF on Corvane"));
  const size_t from = mark();
  engine->mouseMode().chordLeave();  // nothing chorded: nothing happens
  EXPECT_EQ(mark(), from);
}

// ---- Calibration notes ----

TEST_F(MouseModeEngine, CalibrationNotesReportEachChangeOnce) {
  start();
  const WindowRef w = phone();
  engine->select(w);
  EXPECT_EQ(engine->mouseMode().calibrationNotes(*w), "");

  desktop->apply({MIRROR, "phone", change::Resize{{392, 844}}});
  EXPECT_EQ(engine->mouseMode().calibrationNotes(*w), "");  // 2 points is within the tolerance
  desktop->apply({MIRROR, "phone", change::Resize{{392.5, 844}}});
  EXPECT_EQ(engine->mouseMode().calibrationNotes(*w),
            " NOTE: the window is now 392x844 and was 390x844 when it was selected. Pointer gain "
            "is a property of the window size, so measure it again before aiming.");
  EXPECT_EQ(engine->mouseMode().calibrationNotes(*w), "");

  desktop->apply({MIRROR, "phone", change::Retitle{" Other iPhone\t"}});
  EXPECT_EQ(engine->mouseMode().calibrationNotes(*w),
            " NOTE: this window now reports 'Other iPhone' and reported 'Demo iPhone' when it was "
            "selected. If that is a different mirrored device, its pointer may look different and "
            "its gain will differ - measure both again.");
  EXPECT_EQ(w->title, "Other iPhone");
  EXPECT_EQ(engine->mouseMode().calibrationNotes(*w), "");

  // A title that becomes empty is neither reported nor stored.
  desktop->apply({MIRROR, "phone", change::Retitle{""}});
  EXPECT_EQ(engine->mouseMode().calibrationNotes(*w), "");
  EXPECT_EQ(w->titleAtSelect, "Other iPhone");
}

TEST_F(MouseModeEngine, CalibrationNotesNeedAReadableFrame) {
  start();
  const WindowRef w = phone();
  engine->select(w);
  desktop->apply({MIRROR, "phone", change::Retitle{"Other"}});
  desktop->apply({MIRROR, "phone", change::Close{}});
  EXPECT_EQ(engine->mouseMode().calibrationNotes(*w), "");
}

}  // namespace
}  // namespace corvane::testing
