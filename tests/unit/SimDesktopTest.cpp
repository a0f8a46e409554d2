// The simulated desktop's model: focus answers against the virtual clock, hung apps, the
// timeline, grants, the editor, the window list and the process identity it reports.

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "SimFixture.hpp"
#include "os/ExecutablePath.hpp"
#include "os/SystemClock.hpp"

namespace corvane::sim {
namespace {

// ---- Focus answers ----

struct FocusCase {
  const char* name;
  FocusBehaviour focus;
  double answersAt;  // seconds after the request; negative: never
};

class FocusAnswers : public SimFixture, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusAnswers, TheAppComesForwardWhenItsAnswerSays) {
  scenario.apps[0].focus = GetParam().focus;
  const double t0 = now();
  requestFocus(MIRROR, PHONE);
  const double answersAt = GetParam().answersAt;
  if (answersAt < 0) {
    sleep(30);
    EXPECT_FALSE(frontmost(MIRROR));
    EXPECT_EQ(desk().frontmostPid(), EDITOR);
    return;
  }
  if (answersAt > 0) {
    sleep(answersAt - 0.001);
    EXPECT_FALSE(frontmost(MIRROR)) << "too early at " << now() - t0;
    sleep(0.001);
  }
  EXPECT_TRUE(frontmost(MIRROR));
  EXPECT_EQ(axAs<bool>(ax().attribute(window(MIRROR, PHONE), "AXMain")), true);
  EXPECT_FALSE(frontmost(EDITOR));
  EXPECT_DOUBLE_EQ(now() - t0, answersAt) << "no read may cost time";
}

INSTANTIATE_TEST_SUITE_P(
    Sim, FocusAnswers,
    ::testing::Values(FocusCase{"immediate", {FocusAnswer::immediate, 0}, 0},
                      FocusCase{"afterMs300", {FocusAnswer::delayed, 0.3}, 0.3},
                      FocusCase{"afterMs0", {FocusAnswer::delayed, 0}, 0},
                      FocusCase{"never", {FocusAnswer::never, 0}, -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(SimFixture, RepeatedRequestsToADelayedAppAreAnsweredTogether) {
  scenario.apps[0].focus = {FocusAnswer::delayed, 0.3};
  requestFocus(MIRROR, PHONE);
  sleep(0.267);
  requestFocus(MIRROR, PHONE);  // the engine's retry must not push the answer back
  sleep(0.032);
  EXPECT_FALSE(frontmost(MIRROR));
  sleep(0.001);
  EXPECT_TRUE(frontmost(MIRROR));
  EXPECT_EQ(lines("activate").size(), 1u);
}

TEST_F(SimFixture, MakingAnotherWindowMainMovesTheKeyWithinTheApp) {
  requestFocus(MIRROR, PHONE);
  requestFocus(MIRROR, SETTINGS);
  EXPECT_EQ(axAs<bool>(ax().attribute(window(MIRROR, SETTINGS), "AXMain")), true);
  EXPECT_EQ(axAs<bool>(ax().attribute(window(MIRROR, PHONE), "AXMain")), false);
  EXPECT_EQ(axAs<bool>(ax().attribute(window(MIRROR, SETTINGS), "AXFocused")), true);
}

TEST_F(SimFixture, AMinimisedWindowComesBackWhenToldAndLosesMainWhenMinimised) {
  scenario.apps[0].windows[0].minimized = true;
  const Element phone = window(MIRROR, PHONE);
  EXPECT_EQ(axAs<bool>(ax().attribute(phone, "AXMinimized")), true);
  EXPECT_EQ(axAs<bool>(ax().attribute(window(MIRROR, SETTINGS), "AXMain")), true)
      << "a minimised window is never the default main window";
  EXPECT_TRUE(ax().setAttribute(phone, "AXMinimized", false));
  EXPECT_EQ(axAs<bool>(ax().attribute(phone, "AXMinimized")), false);
  requestFocus(MIRROR, PHONE);
  EXPECT_TRUE(ax().setAttribute(phone, "AXMinimized", true));
  EXPECT_EQ(axAs<bool>(ax().attribute(phone, "AXMain")), false);
}

// ---- Hung apps ----

TEST_F(SimFixture, EveryCallOnAHungAppCostsItsMessagingTimeOutAndFails) {
  scenario.apps[0].focus = {FocusAnswer::hung, 0};
  scenario.messagingTimeout = 6.0;
  const double t0 = now();
  const Element a = app(MIRROR, 1.0);
  EXPECT_FALSE(ax().attribute(a, "AXWindows").has_value());
  EXPECT_DOUBLE_EQ(now() - t0, 1.0);
  EXPECT_FALSE(ax().setAttribute(a, "AXFrontmost", true));
  EXPECT_DOUBLE_EQ(now() - t0, 2.0);
  // An element whose time-out was never set waits for the system-wide default.
  EXPECT_FALSE(ax().attribute(ax().applicationElement(MIRROR), "AXTitle").has_value());
  EXPECT_DOUBLE_EQ(now() - t0, 8.0);
  // Zero restores the default, as on the Mac.
  const Element reset = app(MIRROR, 0);
  EXPECT_FALSE(ax().attribute(reset, "AXFrontmost").has_value());
  EXPECT_DOUBLE_EQ(now() - t0, 14.0);
  EXPECT_EQ(lines("axTimeout").size(), 4u);
  EXPECT_EQ(desk().frontmostPid(), EDITOR) << "a hung app never answers a focus request";
  // The window server and the workspace still know the app.
  EXPECT_TRUE(desk().windowServer().runningApp(MIRROR).has_value());
  EXPECT_DOUBLE_EQ(now() - t0, 14.0);
}

TEST_F(SimFixture, WindowsInheritTheirAppElementsTimeOutAndAppsCanStartHanging) {
  const Element phone = window(MIRROR, PHONE);  // read through an app element set to 1 s
  const Element quick = [&] {
    const auto list = axAs<ElementList>(ax().attribute(app(MIRROR, 0.25), "AXWindows"));
    return list.value().at(0);
  }();
  desk().apply({.pid = MIRROR, .what = change::SetFocus{{FocusAnswer::hung, 0}}});
  const double t0 = now();
  EXPECT_FALSE(ax().attribute(quick, "AXTitle").has_value());
  EXPECT_DOUBLE_EQ(now() - t0, 0.25);
  EXPECT_FALSE(ax().performAction(phone, "AXRaise"));
  EXPECT_DOUBLE_EQ(now() - t0, 1.25);
}

// ---- Timeline ----

TEST_F(SimFixture, AnAppQuitsAfterTheScriptedNumberOfEvents) {
  scenario.timeline.push_back(
      {.afterEvents = 3, .change = {.pid = MIRROR, .what = change::Quit{}}});
  const Element phone = window(MIRROR, PHONE);
  typeKey(MIRROR, 0);
  EXPECT_TRUE(ax().attribute(phone, "AXTitle").has_value());
  events().postToPid(MIRROR, Event::keyDown(1));
  EXPECT_FALSE(ax().attribute(phone, "AXTitle").has_value());
  EXPECT_FALSE(desk().windowServer().runningApp(MIRROR).has_value());
  for (const WindowInfo& w : desk().windowServer().windowList()) EXPECT_NE(w.ownerPid, MIRROR);
  ASSERT_EQ(lines("timeline").size(), 1u);
  EXPECT_EQ(lines("timeline")[0], JSON::object({{"t", 0}, {"op", "timeline"}, {"action", "quit"},
                                                {"pid", MIRROR}, {"done", true}}));
}

TEST_F(SimFixture, TimedActionsHappenAtTheirOwnTimeWhateverTheSleep) {
  scenario.timeline.push_back(
      {.at = 0.5, .change = {MIRROR, "phone", change::Resize{{400, 800}}}});
  sleep(0.4);
  EXPECT_EQ(desk().frame(MIRROR, PHONE), (Rect{100, 80, 390, 844}));
  sleep(1.0);
  EXPECT_EQ(desk().frame(MIRROR, PHONE), (Rect{100, 80, 400, 800}));
  ASSERT_EQ(lines("timeline").size(), 1u);
  EXPECT_EQ(*lines("timeline")[0].find("t"), JSON(0.5));
  EXPECT_DOUBLE_EQ(now(), 1.4);
}

TEST_F(SimFixture, ScriptedChangesPlayOutInOrder) {
  auto at = [this](double t, ChangeKind what) {
    scenario.timeline.push_back({.at = t, .change = {MIRROR, "phone", std::move(what)}});
  };
  at(1, change::Retitle{"Demo iPad"});
  at(2, change::Activate{});
  at(3, change::RenameApp{"Corvane Beta"});
  WindowSpec fresh;
  fresh.title = "About";
  at(4, change::Open{fresh});
  at(5, change::Move{{10, 20}});
  at(6, change::Minimize{});
  at(7, change::Close{});
  at(8, change::Close{});  // the window is gone by now

  sleep(1);
  EXPECT_TRUE(desk().frame(MIRROR, "Demo iPad").has_value());
  sleep(1);
  EXPECT_EQ(desk().frontmostPid(), MIRROR);
  sleep(1);
  EXPECT_EQ(desk().windowServer().runningApp(MIRROR)->name, "Corvane Beta");
  sleep(1);
  EXPECT_EQ(axAs<bool>(ax().attribute(window(MIRROR, "About"), "AXMain")), true)
      << "a window that opens in the front app becomes its main window";
  sleep(1);
  EXPECT_EQ(desk().frame(MIRROR, "phone")->origin(), (Point{10, 20}));
  sleep(1);
  EXPECT_EQ(axAs<bool>(ax().attribute(window(MIRROR, "Demo iPad"), "AXMinimized")), true);
  sleep(1);
  EXPECT_FALSE(desk().frame(MIRROR, "phone").has_value());
  sleep(1);
  const auto done = lines("timeline");
  ASSERT_EQ(done.size(), 8u);
  EXPECT_EQ(*done[7].find("done"), JSON(false));
}

TEST_F(SimFixture, LaunchesAndGrantChangesComeFromTheTimeline) {
  AppSpec late;
  late.pid = 777;
  late.name = "Late";
  late.frontmost = true;
  late.addWindow("Late Window", {0, 0, 100, 100});
  scenario.timeline.push_back({.afterEvents = 1, .change = {.what = change::Launch{late}}});
  scenario.timeline.push_back(
      {.afterEvents = 2, .change = {.what = change::Grant{.accessibility = false}}});

  events().warpCursor({1, 1});  // not an event: nothing fires
  EXPECT_FALSE(desk().windowServer().runningApp(777).has_value());
  events().postToSystem(Event::mouse(EventType::mouseMoved, {5, 5}, 0));
  EXPECT_EQ(desk().frontmostPid(), 777);
  EXPECT_TRUE(desk().accessibility().isTrusted());
  events().postToSystem(Event::mouse(EventType::mouseMoved, {6, 6}, 0));
  EXPECT_FALSE(desk().accessibility().isTrusted());
}

// ---- Grants ----

TEST_F(SimFixture, WithoutTheGrantReadsFailAndInputDoesNothing) {
  scenario.grants.accessibility = false;
  scenario.grants.accessibilityAfterPrompt = true;
  EXPECT_FALSE(ax().isTrusted());
  EXPECT_FALSE(ax().attribute(app(EDITOR), "AXWindows").has_value());
  EXPECT_TRUE(events().postToPid(EDITOR, Event::keyDown(0)));
  EXPECT_EQ(desk().document(EDITOR, PAGE), "") << "the system drops input from untrusted processes";
  EXPECT_EQ(lines("post").size(), 1u) << "the journal still shows what was sent";
  ax().promptForTrust();
  EXPECT_TRUE(ax().isTrusted());
  ASSERT_EQ(lines("prompt").size(), 1u);
  EXPECT_EQ(*lines("prompt")[0].find("granted"), JSON(true));
}

TEST_F(SimFixture, APromptThatIsRefusedChangesNothing) {
  scenario.grants = {false, false, false, false};
  ax().promptForTrust();
  desk().capture().requestScreenCapture();
  EXPECT_FALSE(ax().isTrusted());
  EXPECT_FALSE(desk().capture().screenCaptureGranted());
  const auto prompts = lines("prompt");
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(*prompts[1].find("what"), JSON("screenRecording"));
  EXPECT_EQ(*prompts[1].find("granted"), JSON(false));
}

// ---- The editor ----

TEST_F(SimFixture, KeysPostedToTheEditorTypeIntoItsDocument) {
  events().postToPid(EDITOR, Event::flagsChanged(56, EventFlag::shift));
  typeKey(EDITOR, 4, EventFlag::shift);  // H
  events().postToPid(EDITOR, Event::flagsChanged(56, 0));
  typeKey(EDITOR, 34);                   // i
  typeKey(EDITOR, 49);                   // space
  Event e = Event::keyDown(0);
  e.text = "é😀";
  events().postToPid(EDITOR, e);         // text travels on key-down and key-up alike
  e.type = EventType::keyUp;
  events().postToPid(EDITOR, e);
  typeKey(EDITOR, 51);                   // delete takes the emoji
  typeKey(EDITOR, 0, EventFlag::command);  // a shortcut types nothing
  typeKey(EDITOR, 36);                   // return
  EXPECT_EQ(desk().document(EDITOR, PAGE), "Hi é\n");
  EXPECT_EQ(*lines("document").back().find("text"), JSON("Hi é\n"));
  const auto children = axAs<ElementList>(ax().attribute(window(EDITOR, PAGE), "AXChildren"));
  ASSERT_TRUE(children.has_value());
  ASSERT_EQ(children->size(), 2u);
  EXPECT_EQ(axAs<std::string>(ax().attribute((*children)[1], "AXValue")), "Hi é\n");
}

// ---- Window list and apps ----

TEST_F(SimFixture, TheWindowListRunsFrontToBackWithHigherLayersFirst) {
  AppSpec& agent = scenario.addApp(900, "Menu Agent", "com.example.agent");
  agent.policy = ActivationPolicy::accessory;
  agent.addWindow("Status", {0, 0, 30, 24}).layer = 25;
  auto owners = [this] {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (const auto& w : desk().windowServer().windowList()) out.emplace_back(*w.layer, *w.ownerPid);
    return out;
  };
  using P = std::pair<std::int64_t, std::int64_t>;
  EXPECT_EQ(owners(), (std::vector<P>{{25, 900}, {0, EDITOR}, {0, MIRROR}, {0, MIRROR}}));
  requestFocus(MIRROR, SETTINGS);
  EXPECT_EQ(owners(), (std::vector<P>{{25, 900}, {0, MIRROR}, {0, MIRROR}, {0, EDITOR}}));
  EXPECT_EQ(desk().windowServer().runningApp(900)->policy, ActivationPolicy::accessory);
  // The raised window leads its app's own list too.
  const auto windows = axAs<ElementList>(ax().attribute(app(MIRROR), "AXWindows")).value();
  EXPECT_EQ(axAs<std::string>(ax().attribute(windows[0], "AXTitle")), SETTINGS);
}

TEST_F(SimFixture, UnreadableAndUndecodableAttributesFailTheirOwnWay) {
  scenario.apps[0].windows[0].unreadable = {"AXTitle"};
  scenario.apps[0].windows[0].undecodable = {"AXPosition", "AXRole"};
  const auto windows = axAs<ElementList>(ax().attribute(app(MIRROR), "AXWindows")).value();
  EXPECT_FALSE(ax().attribute(windows[0], "AXTitle").has_value());
  const auto position = ax().attribute(windows[0], "AXPosition");
  ASSERT_TRUE(position.has_value());
  EXPECT_FALSE(axAs<Point>(position).has_value());
  EXPECT_FALSE(axAs<std::string>(ax().attribute(windows[0], "AXRole")).has_value());
  EXPECT_EQ(axAs<Size>(ax().attribute(windows[0], "AXSize")), (Size{390, 844}));
}

// ---- Process identity ----

TEST_F(SimFixture, TheResponsibleProcessIsWhatTheScenarioSays) {
  ProcessIdentity& id = desk().processIdentity();
  EXPECT_EQ(id.responsiblePid(getpid()), getpid()) << "the demo answers for itself";
}

TEST_F(SimFixture, AnotherResponsibleProcessIsARunningApp) {
  scenario.responsible = {Responsible::Kind::other, 700, "Terminal", "com.example.terminal",
                          "/Applications/Terminal.app/Contents/MacOS/Terminal"};
  scenario.mainBundleId = "com.example.corvane-mcp";
  ProcessIdentity& id = desk().processIdentity();
  EXPECT_EQ(id.responsiblePid(getpid()), 700);
  EXPECT_EQ(desk().windowServer().runningApp(700)->name, "Terminal");
  EXPECT_EQ(id.pidPath(700), "/Applications/Terminal.app/Contents/MacOS/Terminal");
  EXPECT_EQ(id.mainBundleId(), "com.example.corvane-mcp");
  EXPECT_EQ(id.pidPath(getpid()), executablePath(""));
}

TEST_F(SimFixture, NoResponsibilityLookupAndTheDisclaimedCopy) {
  scenario.responsible = {};
  {
    SimDesktop plain(scenario);
    EXPECT_FALSE(plain.processIdentity().responsiblePid(getpid()).has_value());
  }
  scenario.responsible = {Responsible::Kind::other, 700, {}, {}, {}};
  options.disclaimedCopy = true;
  EXPECT_EQ(desk().processIdentity().responsiblePid(getpid()), getpid());
  EXPECT_FALSE(desk().windowServer().runningApp(700).has_value());
}

TEST_F(SimFixture, TheDisclaimedSpawnStartsARealCopyThatKnowsIt) {
  ProcessIdentity& id = desk().processIdentity();
  ASSERT_TRUE(id.canDisclaim());
  const SpawnResult r = id.spawnDisclaimed(
      "/bin/sh", {"sh", "-c", "test \"$CORVANE_MCP_SIM_DISCLAIMED\" = 1 && test \"$X\" = y"},
      {"X=y"});
  ASSERT_GT(r.pid, 0) << r.error;
  int status = 0;
  ASSERT_EQ(waitpid(r.pid, &status, 0), r.pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(lines("spawn").size(), 1u);
  EXPECT_EQ(*lines("spawn")[0].find("pid"), JSON(r.pid));
}

TEST_F(SimFixture, ADisclaimedSpawnCanBeScriptedToFail) {
  scenario.disclaim = DisclaimMode::fail;
  const SpawnResult r = desk().processIdentity().spawnDisclaimed("/bin/true", {"true"}, {});
  EXPECT_EQ(r.pid, -1);
  EXPECT_EQ(r.error, EACCES);
  scenario.disclaim = DisclaimMode::missing;
  SimDesktop missing(scenario);
  EXPECT_FALSE(missing.processIdentity().canDisclaim());
}

// ---- The clock ----

TEST_F(SimFixture, VirtualTimeAddsUpExactly) {
  for (int i = 0; i < 15; ++i) sleep(0.04);
  EXPECT_EQ(now(), 0.6);
  events().warpCursor({1, 2});
  EXPECT_EQ(*lines("warp")[0].find("t"), JSON(0.6));
  sleep(1e300);  // absurd pauses are capped, not overflowed
  EXPECT_TRUE(std::isfinite(now()));
  EXPECT_GT(now(), 1e8);
}

TEST_F(SimFixture, TheRealClockTakesRealTime) {
  scenario.clock = ClockKind::realTime;
  SystemClock wall;
  const double start = wall.uptime();
  sleep(0.03);
  EXPECT_GE(wall.uptime() - start, 0.03);
  EXPECT_GE(now(), 0.03);
}

}  // namespace
}  // namespace corvane::sim
