// Focusing a window and waiting for its app to confirm, the warning when it does not, the
// guard on system-wide input, and how input tools obtain their window.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineFixture.hpp"
#include "mcp/Tool.hpp"

namespace corvane::testing {
namespace {

namespace change = sim::change;

class Focus : public EngineFixture {
 protected:
  void SetUp() override {
    scenario.addApp(900, "Other", "com.example.other").frontmost = true;
    scenario.apps.back().addWindow("Elsewhere", {0, 0, 300, 300});
    sim::AppSpec& editor = scenario.addApp(100, "Editor", "com.example.editor");
    editor.addWindow("Doc", {100, 200, 600, 400}).id = "doc";
  }
  sim::AppSpec& editor() { return scenario.apps[1]; }

  // Starts the desktop and lists it; the editor's window.
  WindowRef startAndFind() {
    start();
    return engine->windows().find("Editor", "").entry;
  }

  std::vector<double> frontmostRequests(size_t from = 0) {
    return timesOf("axSet", "attribute", "AXFrontmost", from);
  }
};

TEST_F(Focus, ConfirmedAtOnceCostsOnlyTheSettlePause) {
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  const double t0 = now();
  EXPECT_TRUE(engine->focuser().focus(*doc));
  EXPECT_NEAR(now() - t0, 0.03, 1e-9);
  EXPECT_EQ(frontmostRequests(from), (std::vector<double>{t0}));
  EXPECT_EQ(timesOf("axAction", "action", "AXRaise", from), (std::vector<double>{t0}));
  EXPECT_EQ(timesOf("axSet", "attribute", "AXMain", from), (std::vector<double>{t0}));
  EXPECT_EQ(desktop->frontmostPid(), 100);
  EXPECT_TRUE(logLines.empty());
}

TEST_F(Focus, ADelayedAppIsAskedAgainAfterAThirdOfTheTimeout) {
  editor().focus = {sim::FocusAnswer::delayed, 0.4};
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  EXPECT_TRUE(engine->focuser().focus(*doc));
  // Asked at once and again at the first poll past 0.267 s; confirmed at the poll at 0.4 s.
  const auto requests = frontmostRequests(from);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NEAR(requests[1] - requests[0], 0.27, 1e-9);
  EXPECT_NEAR(now() - requests[0], 0.43, 1e-9);
  EXPECT_TRUE(logLines.empty());
}

struct GiveUpCase {
  double timeout;
  int retries;
  std::string shown;  // the time-out as the log line writes it
};

class FocusGivesUp : public Focus, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(FocusGivesUp, AfterTheTimeoutWithAtMostTwoRetries) {
  const GiveUpCase& c = GetParam();
  editor().focus = {sim::FocusAnswer::never, 0};
  settings.focusTimeout = Seconds{c.timeout};
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  const double t0 = now();
  EXPECT_FALSE(engine->focuser().focus(*doc));
  EXPECT_EQ(frontmostRequests(from).size(), static_cast<size_t>(1 + c.retries));
  EXPECT_NEAR(now() - t0, std::max(c.timeout, 0.0), 0.011);
  EXPECT_EQ(logLines,
            (std::vector<std::string>{"focus not confirmed within " + c.shown + " ms for Editor (" +
                                      std::to_string(c.retries) + " retries)"}));
}

INSTANTIATE_TEST_SUITE_P(Timeouts, FocusGivesUp,
                         ::testing::Values(GiveUpCase{0.8, 2, "800"}, GiveUpCase{2.0, 2, "2000"},
                                           GiveUpCase{0.02, 1, "20"}, GiveUpCase{0, 0, "0"},
                                           GiveUpCase{-0.005, 0, "-5"}));

TEST_F(Focus, ZeroTimeoutGivesUpEvenOnAnAppThatComesForward) {
  settings.focusTimeout = Seconds{0};
  const WindowRef doc = startAndFind();
  const double t0 = now();
  EXPECT_FALSE(engine->focuser().focus(*doc));
  EXPECT_EQ(now(), t0);
  EXPECT_EQ(logLines,
            (std::vector<std::string>{"focus not confirmed within 0 ms for Editor (0 retries)"}));
}

TEST_F(Focus, AMinimisedWindowIsRestoredBeforeTheRequest) {
  editor().windows[0].minimized = true;
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  EXPECT_TRUE(engine->focuser().focus(*doc));
  std::vector<std::string> sets;
  for (const JSON& line : lines("axSet", from)) {
    sets.push_back(line.find("attribute")->asString() + "=" + *writeJSON(*line.find("value")));
  }
  EXPECT_EQ(sets,
            (std::vector<std::string>{"AXMinimized=false", "AXFrontmost=true", "AXMain=true"}));
}

TEST_F(Focus, AHungAppCostsOneSecondPerCallAndIsNotConfirmed) {
  editor().focus = {sim::FocusAnswer::hung, 0};
  scenario.messagingTimeout = 6;
  start();
  auto doc = std::make_shared<WindowEntry>();
  doc->pid = 100;
  doc->app = "Editor";
  doc->element = desktop->accessibility().applicationElement(100);  // any element of the app
  EXPECT_FALSE(engine->focuser().focus(*doc));
  // Every call on the engine's own app element gives up after one second, not the system's six.
  int frontmostCalls = 0;
  for (const JSON& line : lines("axTimeout")) {
    if (line.find("name")->asString() != "AXFrontmost") continue;
    ++frontmostCalls;
    EXPECT_EQ(line.find("cost")->asNumber(), 1.0);
  }
  EXPECT_GE(frontmostCalls, 1);
}

TEST_F(Focus, ANonFiniteTimeoutIsNoneAndTheLogAndTheWarningBothSaySo) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  for (const double timeout : {std::nan(""), INF, -INF}) {
    settings.focusTimeout = Seconds{timeout};
    logLines.clear();
    const WindowRef doc = startAndFind();
    const double t0 = now();
    doc->focusConfirmed = engine->focuser().focus(*doc);
    EXPECT_EQ(now(), t0) << timeout;
    EXPECT_EQ(logLines, (std::vector<std::string>{
                            "focus not confirmed within 0 ms for Editor (0 retries)"}))
        << timeout;
    EXPECT_EQ(engine->focuser().focusNote(*doc),
              " WARNING: Editor did not report itself frontmost within 0 ms, so it may not have "
              "received these keys. Verify the effect before relying on it.")
        << timeout;
  }
}

TEST_F(Focus, NoteWarnsOnlyWhenFocusWasNotConfirmed) {
  settings.focusTimeout = Seconds{1.25};
  start();
  WindowEntry entry;
  entry.app = "Editor";
  EXPECT_EQ(engine->focuser().focusNote(entry), "");
  entry.focusConfirmed = true;
  EXPECT_EQ(engine->focuser().focusNote(entry), "");
  entry.focusConfirmed = false;
  EXPECT_EQ(engine->focuser().focusNote(entry),
            " WARNING: Editor did not report itself frontmost within 1250 ms, so it may not have "
            "received these keys. Verify the effect before relying on it.");
}

TEST_F(Focus, PrepareGlobalPutsThePointerOnTheWindowOfAFrontmostApp) {
  const WindowRef doc = startAndFind();
  const size_t from = mark();
  engine->focuser().prepareGlobal(*doc, "click");
  EXPECT_EQ(desktop->frontmostPid(), 100);
  EXPECT_EQ(desktop->cursor(), (Point{400, 400}));
  ASSERT_EQ(lines("warp", from).size(), 1u);
  EXPECT_NEAR(now() - lines("warp", from)[0].find("t")->asNumber(), 0.05, 1e-9);
  EXPECT_FALSE(engine->pointer().lastMouse());

  // Already in front: no second focusing.
  const size_t again = mark();
  engine->focuser().prepareGlobal(*doc, "click");
  EXPECT_TRUE(frontmostRequests(again).empty());
}

TEST_F(Focus, PrepareGlobalRefusesWhenTheAppStaysBehind) {
  editor().focus = {sim::FocusAnswer::never, 0};
  const WindowRef doc = startAndFind();
  const Point cursor = desktop->cursor();
  EXPECT_EQ(failure([&] { engine->focuser().prepareGlobal(*doc, "scroll"); }),
            "Editor is not frontmost, and a global scroll would land on whatever window is. Bring "
            "it to the front and try again.");
  EXPECT_EQ(desktop->cursor(), cursor);
  EXPECT_TRUE(lines("warp").empty());
}

TEST_F(Focus, SelectRecordsFrameAndTitleAndAlwaysFocuses) {
  editor().windows[0].title = " \tDoc  ";
  settings.activate = false;
  const WindowRef doc = startAndFind();
  engine->select(doc);
  EXPECT_EQ(engine->selected(), doc);
  EXPECT_EQ(doc->frameAtSelect, (Rect{100, 200, 600, 400}));
  EXPECT_EQ(doc->titleAtSelect, "Doc");
  EXPECT_EQ(doc->focusConfirmed, true);
  EXPECT_EQ(engine->mouseMode().chorded(), nullptr);  // the chord does not apply to an editor
}

TEST_F(Focus, TargetFocusesTheSelectionWhenActivating) {
  const WindowRef doc = startAndFind();
  engine->select(doc);
  desktop->apply({.pid = 900, .what = change::Activate{}});
  EXPECT_EQ(engine->target(), doc);
  EXPECT_EQ(desktop->frontmostPid(), 100);
  EXPECT_EQ(doc->focusConfirmed, true);
}

TEST_F(Focus, TargetWithoutActivationSendsToTheWindowWhereItIs) {
  settings.activate = false;
  const WindowRef doc = startAndFind();
  engine->select(doc);
  desktop->apply({.pid = 900, .what = change::Activate{}});
  const size_t from = mark();
  EXPECT_EQ(engine->target(), doc);
  EXPECT_EQ(doc->focusConfirmed, std::nullopt);
  EXPECT_EQ(engine->focuser().focusNote(*doc), "");
  EXPECT_TRUE(frontmostRequests(from).empty());
  EXPECT_EQ(desktop->frontmostPid(), 900);
}

TEST_F(Focus, TargetSelectsTheDefaultAppsWindowWithoutSelect) {
  editor().addWindow("Notes", {0, 0, 100, 100});
  settings.defaultApp = "editor";
  settings.defaultWindow = "NOTES";
  start();
  const WindowRef chosen = engine->target();
  EXPECT_EQ(chosen->title, "Notes");
  EXPECT_EQ(engine->selected(), chosen);
  EXPECT_EQ(chosen->frameAtSelect, std::nullopt);
  EXPECT_EQ(chosen->titleAtSelect, std::nullopt);
  EXPECT_EQ(chosen->focusConfirmed, true);
  EXPECT_EQ(frontmostRequests().size(), 1u);  // focused once, by target itself
}

TEST_F(Focus, TargetReportsTheDefaultAppThatMatchesNothing) {
  settings.defaultApp = "Nowhere";
  start();
  EXPECT_EQ(failure([&] { engine->target(); }),
            "No window found for app='Nowhere' title_contains=''.");
  EXPECT_EQ(engine->selected(), nullptr);
}

TEST_F(Focus, AVanishedSelectionIsReportedOnceThenForgotten) {
  const WindowRef doc = startAndFind();
  engine->select(doc);
  desktop->apply({100, "doc", change::Close{}});
  EXPECT_EQ(failure([&] { engine->target(); }),
            "The selected window ('Doc') no longer exists. Select another.");
  EXPECT_EQ(engine->selected(), nullptr);
  EXPECT_EQ(failure([&] { engine->target(); }),
            "No window selected. Call list_windows, then select_window.");
}

TEST_F(Focus, AReadingToolSeesTheSelectionWithoutChoosingOrFocusingAnything) {
  settings.defaultApp = "Editor";
  const WindowRef doc = startAndFind();
  EXPECT_EQ(failure([&] { engine->selectedWindow(); }),
            "No window selected. Call list_windows, then select_window.");
  EXPECT_EQ(engine->selected(), nullptr) << "the default app is chosen only for input";

  engine->select(doc);
  const size_t from = mark();
  EXPECT_EQ(engine->selectedWindow(), doc);
  EXPECT_TRUE(lines("axSet", from).empty());
  EXPECT_TRUE(lines("axAction", from).empty());

  desktop->apply({100, "doc", change::Close{}});
  EXPECT_EQ(failure([&] { engine->selectedWindow(); }),
            "The selected window ('Doc') no longer exists. Select another.");
  EXPECT_EQ(engine->selected(), nullptr);
}

TEST_F(Focus, TargetChecksTheGrantFirst) {
  scenario.grants.accessibility = false;
  settings.defaultApp = "Editor";
  start();
  const std::string message = failure([&] { engine->target(); });
  EXPECT_TRUE(message.starts_with("Accessibility")) << message;
  EXPECT_EQ(engine->selected(), nullptr);
  EXPECT_TRUE(lines("axSet").empty());
}

}  // namespace
}  // namespace corvane::testing
