// The contract every platform backend keeps, whatever desktop it drives. Each backend provides
// a prepared desktop (one regular app with one ordinary window, not in front, and a pid that
// belongs to nobody) and runs the same cases: the simulated desktop, X11 under a private Xvfb
// with openbox and X clients of the test's own, and on a Mac the user's desktop with an AppKit
// client of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "platform/Platform.hpp"
#include "platform/Png.hpp"
#include "platform/sim/SimDesktop.hpp"
#ifdef CORVANE_HAS_X11
#include "XvfbSession.hpp"
#include "platform/x11/X11Backend.hpp"
#endif
#ifdef CORVANE_HAS_WAYLAND
#include "SwaySession.hpp"
#include "platform/wayland/WaylandBackend.hpp"
#endif
#ifdef CORVANE_HAS_MACOS
#include "MacSession.hpp"
#include "platform/macos/MacBackend.hpp"
#endif

namespace corvane {
namespace {

struct ContractDesktop {
  std::shared_ptr<void> session;  // what the desktop runs on; outlives the platform
  std::unique_ptr<Platform> platform;
  Pid appPid = 0;
  std::string appName;
  std::string windowTitle;
  Rect windowFrame;
  Pid nobody = 0;  // no process has this pid
  std::string problem{};  // without a platform: why
  bool notInstalled = false;  // ... because a program the desktop needs is not installed
};

struct Backend {
  std::string name;
  std::function<ContractDesktop()> make;
};
void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

ContractDesktop simulatedDesktop() {
  sim::Scenario s;
  s.addApp(610, "Front App", "com.example.front").frontmost = true;
  s.apps.back().addWindow("In Front", {0, 0, 300, 200});
  sim::AppSpec& app = s.addApp(620, "Contract App", "com.example.contract");
  app.addWindow("Contract Window", {200, 150, 400, 300});
  app.addWindow("Second Window", {640, 150, 200, 100});
  return {nullptr, std::make_unique<sim::SimDesktop>(s), 620, "Contract App", "Contract Window",
          {200, 150, 400, 300}, 999999};
}

#ifdef CORVANE_HAS_X11
// Two client processes on a private desktop: the contract app with two windows, started first,
// and one in front of it. Without Xvfb the desktop has no platform and the cases skip.
ContractDesktop x11Desktop() {
  auto session = std::make_shared<testing::XvfbSession>();
  ContractDesktop d;
  d.session = session;
  d.problem = session->problem();
  d.notInstalled = !session->installed();
  if (!session->available()) return d;
  d.problem = "the test clients did not appear";
  const std::string ready = std::filesystem::temp_directory_path() /
                            ("corvane-contract-ready-" + std::to_string(getpid()));
  std::filesystem::remove(ready);
  const pid_t app = session->spawn({testing::xClientPath(), "--class", "Contract App", "--ready",
                                    ready, "--window", "Contract Window", "200", "150", "400",
                                    "300", "336699", "336699", "--window", "Second Window", "640",
                                    "150", "200", "100", "993333", "993333"});
  if (!testing::eventually(10, [&] { return std::filesystem::exists(ready); })) return d;
  std::filesystem::remove(ready);
  session->spawn({testing::xClientPath(), "--class", "Front App", "--ready", ready, "--window",
                  "In Front", "0", "0", "300", "200", "cccccc", "cccccc"});
  if (!testing::eventually(10, [&] { return std::filesystem::exists(ready); })) return d;
  std::filesystem::remove(ready);
  Connection connection = x11::connect({{"DISPLAY", session->display()}});
  if (!connection.platform) return d;
  // The front app has the focus once the window manager gave it.
  Platform& platform = *connection.platform;
  const Element appElement = platform.accessibility().applicationElement(app);
  testing::eventually(10, [&] {
    return axAs<bool>(platform.accessibility().attribute(appElement, "AXFrontmost")) == false &&
           platform.windowServer().windowList().size() >= 3;
  });
  d.platform = std::move(connection.platform);
  d.appPid = app;
  d.appName = "Contract App";
  d.windowTitle = "Contract Window";
  d.windowFrame = {200, 150, 400, 300};
  d.nobody = 0x7ffffff0;
  return d;
}

#endif

#ifdef CORVANE_HAS_WAYLAND
// A private headless sway: the contract app is a foot server with two windows (footclient
// opens them in the server's process), floating where sway's rules put them, and another foot
// in front of it. Without sway the cases skip.
ContractDesktop waylandDesktop() {
  auto sway = std::make_shared<testing::SwaySession>();
  ContractDesktop d;
  d.session = sway;
  d.problem = sway->problem();
  d.notInstalled = !sway->installed();
  if (!sway->available()) return d;
  d.problem = "the test clients did not appear";
  for (const char* rule :
       {"for_window [title=\"Contract Window\"] \"floating enable, resize set 400 300, move position 200 150\"",
        "for_window [title=\"Second Window\"] \"floating enable, resize set 200 100, move position 640 150\"",
        "for_window [title=\"In Front\"] \"floating enable, resize set 300 200, move position 0 0\""}) {
    if (!sway->swaymsg({rule})) return d;
  }
  const std::map<std::string, std::string> env{{"LANG", "C.UTF-8"}};
  const std::string log = sway->home() + "/foot.log";
  const pid_t app = sway->spawn({"foot", "--server"}, env, log);
  const auto shown = [&](const std::string& title) {
    const auto tree = sway->swaymsg({"-r", "-t", "get_tree"});
    return tree && tree->find("\"" + title + "\"") != std::string::npos;
  };
  const auto open = [&](const std::string& title, bool client) {
    std::vector<std::string> argv{client ? "footclient" : "foot", "--app-id",
                                  client ? "contract-app" : "front-app", "--title", title, "cat"};
    // The server's socket appears a moment after it starts; footclient fails until then.
    return testing::eventually(10, [&] {
      if (shown(title)) return true;
      if (client) sway->spawn(argv, env, log);
      return testing::eventually(1, [&] { return shown(title); });
    });
  };
  if (!open("Contract Window", true) || !open("Second Window", true)) return d;
  sway->spawn({"foot", "--app-id", "front-app", "--title", "In Front", "cat"}, env, log);
  if (!testing::eventually(10, [&] { return shown("In Front"); })) return d;
  Environment platformEnv{{"XDG_RUNTIME_DIR", sway->runtimeDir()},
                          {"WAYLAND_DISPLAY", sway->waylandDisplay()},
                          {"SWAYSOCK", sway->swaySock()}};
  Connection connection = wayland::connect(platformEnv);
  if (!connection.platform) {
    d.problem = connection.reason;
    return d;
  }
  Platform& platform = *connection.platform;
  const Element appElement = platform.accessibility().applicationElement(app);
  testing::eventually(10, [&] {
    return axAs<bool>(platform.accessibility().attribute(appElement, "AXFrontmost")) == false &&
           platform.windowServer().windowList().size() >= 3;
  });
  d.platform = std::move(connection.platform);
  d.appPid = app;
  d.appName = "contract-app";
  d.windowTitle = "Contract Window";
  d.windowFrame = {200, 150, 400, 300};
  d.nobody = 0x7ffffff0;
  return d;
}
#endif

#ifdef CORVANE_HAS_MACOS
// The user's own desktop: two client apps of ours, the contract app first and one in front of
// it. Accessibility must be granted to whatever runs the tests (the terminal); without it the
// cases skip and say so.
ContractDesktop macDesktop() {
  ContractDesktop d;
  Connection connection = macos::connect({});
  d.notInstalled = true;  // nothing here is a failure of the backend: the cases skip
  if (!connection.platform) {
    d.problem = connection.reason;
    return d;
  }
  if (!connection.platform->accessibility().isTrusted()) {
    d.problem = "Accessibility is not granted to the process running the tests (System Settings "
                "> Privacy & Security > Accessibility: add the terminal)";
    return d;
  }
  auto session = std::make_shared<testing::MacSession>();
  d.session = session;
  d.notInstalled = false;
  d.problem = "the test clients did not appear";
  Platform& platform = *connection.platform;
  Accessibility& ax = platform.accessibility();
  // Up once Accessibility lists the windows: the client's run loop answers only after its
  // ready file is written.
  const auto windowCount = [&](Pid pid) {
    const Element app = ax.applicationElement(pid);
    ax.setMessagingTimeout(app, 1.0);
    return axAs<ElementList>(ax.attribute(app, "AXWindows")).value_or(ElementList{}).size();
  };
  const Pid app = session->startClient({"--window", "Contract Window", "200", "150", "400", "300",
                                        "--window", "Second Window", "640", "150", "200", "100"});
  if (app <= 0 || !testing::eventually(10, [&] { return windowCount(app) == 2; })) return d;
  const Pid front = session->startClient({"--window", "In Front", "0", "60", "300", "200"});
  if (front <= 0 || !testing::eventually(10, [&] { return windowCount(front) == 1; })) return d;
  // Brought forward as the engine does it: a process started from a terminal is not activated
  // by the system.
  ax.setAttribute(ax.applicationElement(front), "AXFrontmost", true);
  const Element appElement = ax.applicationElement(app);
  testing::eventually(10, [&] { return axAs<bool>(ax.attribute(appElement, "AXFrontmost")) == false; });
  d.platform = std::move(connection.platform);
  d.appPid = app;
  d.appName = testing::MacSession::clientName();
  d.windowTitle = "Contract Window";
  d.windowFrame = {200, 150, 400, 300};
  d.nobody = 0x7ffffff0;
  return d;
}
#endif

const Backend BACKENDS[] = {
    {"sim", simulatedDesktop},
#ifdef CORVANE_HAS_X11
    {"x11", x11Desktop},
#endif
#ifdef CORVANE_HAS_WAYLAND
    {"wayland", waylandDesktop},
#endif
#ifdef CORVANE_HAS_MACOS
    {"macos", macDesktop},
#endif
};

class PlatformContract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    d = GetParam().make();
    if (!d.platform && d.notInstalled) GTEST_SKIP() << d.problem;
    if (!d.platform) FAIL() << "the " << GetParam().name << " desktop did not start: " << d.problem;
  }

  Accessibility& ax() { return d.platform->accessibility(); }

  ElementList windowsOf(Pid pid) {
    Element app = ax().applicationElement(pid);
    ax().setMessagingTimeout(app, 1.0);
    return axAs<ElementList>(ax().attribute(app, "AXWindows")).value_or(ElementList{});
  }

  Element windowTitled(const std::string& title) {
    for (const Element& w : windowsOf(d.appPid)) {
      if (axAs<std::string>(ax().attribute(w, "AXTitle")) == title) return w;
    }
    return {};
  }

  // Polls like the engine does, on the backend's own clock, for at most two seconds.
  bool becomes(const std::function<bool()>& condition) {
    Clock& clock = d.platform->clock();
    const double deadline = clock.uptime() + 2.0;
    while (!condition()) {
      if (clock.uptime() >= deadline) return false;
      clock.sleep(Seconds{0.01});
    }
    return true;
  }

  ContractDesktop d;
};

TEST_P(PlatformContract, TheClockIsMonotonicAndSleepsAtLeastAsLongAsAsked) {
  Clock& clock = d.platform->clock();
  const double start = clock.uptime();
  clock.sleep(Seconds{0.05});
  const double after = clock.uptime();
  EXPECT_GE(after - start, 0.05 - 1e-9);
  for (double nonsense : {0.0, -1.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
    clock.sleep(Seconds{nonsense});
  }
  EXPECT_LT(clock.uptime() - after, 0.5) << "zero, negative and NaN pauses return at once";
  EXPECT_GE(clock.uptime(), after);
}

TEST_P(PlatformContract, TheWindowListNamesTheAppOnTheOrdinaryLayer) {
  bool found = false;
  for (const WindowInfo& w : d.platform->windowServer().windowList()) {
    found = found || (w.ownerPid == d.appPid && w.layer == 0);
  }
  EXPECT_TRUE(found);
}

TEST_P(PlatformContract, RunningAppsAreFoundByPid) {
  const auto app = d.platform->windowServer().runningApp(d.appPid);
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->pid, d.appPid);
  EXPECT_EQ(app->name, d.appName);
  EXPECT_EQ(app->policy, ActivationPolicy::regular);
  EXPECT_FALSE(d.platform->windowServer().runningApp(d.nobody).has_value());
}

TEST_P(PlatformContract, WindowsReadTheirTitleRoleAndGeometry) {
  const Element w = windowTitled(d.windowTitle);
  ASSERT_TRUE(w) << "no window titled " << d.windowTitle;
  EXPECT_EQ(axAs<std::string>(ax().attribute(w, "AXRole")), "AXWindow");
  EXPECT_EQ(axAs<Point>(ax().attribute(w, "AXPosition")), d.windowFrame.origin());
  EXPECT_EQ(axAs<Size>(ax().attribute(w, "AXSize")), d.windowFrame.size());
  EXPECT_EQ(axAs<bool>(ax().attribute(w, "AXMinimized")), false);
  EXPECT_TRUE(axAs<ElementList>(ax().attribute(w, "AXChildren")).has_value());
}

TEST_P(PlatformContract, ElementsAreEqualAcrossReadsAndOnlyToThemselves) {
  const ElementList first = windowsOf(d.appPid);
  const ElementList second = windowsOf(d.appPid);
  ASSERT_GE(first.size(), 2u);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_TRUE(first[0] == second[0]);
  EXPECT_FALSE(first[0] == first[1]);
  EXPECT_FALSE(first[0] == ax().applicationElement(d.appPid));
  EXPECT_TRUE(ax().applicationElement(d.appPid) == ax().applicationElement(d.appPid));
  EXPECT_FALSE(Element() == first[0]);
}

TEST_P(PlatformContract, FailedReadsAreEmptyNeverErrors) {
  const Element w = windowTitled(d.windowTitle);
  ASSERT_TRUE(w);
  EXPECT_FALSE(ax().attribute(w, "AXNoSuchAttribute").has_value());
  EXPECT_FALSE(ax().attribute(Element(), "AXTitle").has_value());
  const Element nobody = ax().applicationElement(d.nobody);
  ax().setMessagingTimeout(nobody, 1.0);
  EXPECT_FALSE(ax().attribute(nobody, "AXWindows").has_value());
  EXPECT_FALSE(ax().attribute(nobody, "AXFrontmost").has_value());
  EXPECT_FALSE(ax().setAttribute(nobody, "AXFrontmost", true));
  EXPECT_FALSE(ax().setAttribute(Element(), "AXMain", true));
  EXPECT_FALSE(ax().performAction(Element(), "AXRaise"));
}

TEST_P(PlatformContract, AFocusRequestBringsTheWindowForward) {
  const Element app = ax().applicationElement(d.appPid);
  ax().setMessagingTimeout(app, 1.0);
  const Element w = windowTitled(d.windowTitle);
  ASSERT_TRUE(w);
  EXPECT_EQ(axAs<bool>(ax().attribute(app, "AXFrontmost")), false);
  ax().setAttribute(app, "AXFrontmost", true);
  ax().performAction(w, "AXRaise");
  ax().setAttribute(w, "AXMain", true);
  EXPECT_TRUE(becomes([&] {
    return axAs<bool>(ax().attribute(app, "AXFrontmost")) == true &&
           axAs<bool>(ax().attribute(w, "AXMain")) == true;
  }));
}

TEST_P(PlatformContract, EventsOfEveryKindCanBePosted) {
  // The contract window comes forward first: the click and the wheel below go to whatever is
  // under the cursor, which must be our own window, never one of the desktop's.
  const Element app = ax().applicationElement(d.appPid);
  ax().setMessagingTimeout(app, 1.0);
  const Element w = windowTitled(d.windowTitle);
  ASSERT_TRUE(w);
  ax().setAttribute(app, "AXFrontmost", true);
  ax().performAction(w, "AXRaise");
  ASSERT_TRUE(becomes([&] { return axAs<bool>(ax().attribute(app, "AXFrontmost")) == true; }));
  Events& events = d.platform->events();
  EXPECT_TRUE(events.postToPid(d.appPid, Event::flagsChanged(56, EventFlag::shift)));
  EXPECT_TRUE(events.postToPid(d.appPid, Event::keyDown(0, EventFlag::shift)));
  EXPECT_TRUE(events.postToPid(d.appPid, Event::keyUp(0, EventFlag::shift)));
  EXPECT_TRUE(events.postToPid(d.appPid, Event::flagsChanged(56, 0)));
  Event typed = Event::keyDown(0);
  typed.text = "é";
  EXPECT_TRUE(events.postToPid(d.appPid, typed));
  const Point centre = d.windowFrame.centre();
  Event move = Event::mouse(EventType::mouseMoved, centre, 0);
  move.deltaX = 3;
  move.deltaY = -2;
  EXPECT_TRUE(events.postToPid(d.appPid, move));
  events.warpCursor(centre);
  Event click = Event::mouse(EventType::leftMouseDown, centre, 0);
  click.clickState = 1;
  EXPECT_TRUE(events.postToSystem(click));
  click.type = EventType::leftMouseUp;
  EXPECT_TRUE(events.postToSystem(click));
  Event wheel = Event::scroll(-3, 0);
  wheel.location = centre;
  EXPECT_TRUE(events.postToSystem(wheel));
}

TEST_P(PlatformContract, ScreensHaveAFrameAndAScale) {
  const auto screens = d.platform->windowServer().screens();
  ASSERT_FALSE(screens.empty());
  for (const Screen& s : screens) {
    EXPECT_GT(s.frame.width, 0);
    EXPECT_GT(s.frame.height, 0);
    EXPECT_GT(s.scale, 0);
  }
}

TEST_P(PlatformContract, ACaptureWritesAPngAtTheScreensScale) {
  Capture& capture = d.platform->capture();
  if (!capture.screenCaptureGranted()) GTEST_SKIP() << "no screen recording grant here";
  const std::string dir = capture.temporaryDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  const std::string path = dir + "corvane-contract-" + std::to_string(getpid()) + ".png";
  const Rect part{d.windowFrame.x + 10.7, d.windowFrame.y + 10, 50.9, 40};
  const CaptureResult result = capture.captureRect(part, path, {});
  ASSERT_EQ(result.status, 0);
  // On the screen, the whole rectangle is captured, in whole points.
  EXPECT_EQ(result.shown, (Rect{std::trunc(part.x), part.y, 50, 40}));
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove(path);
  const auto size = readPngSize(bytes.str());
  ASSERT_TRUE(size.has_value());
  double scale = 1;
  for (const Screen& s : d.platform->windowServer().screens()) {
    if (s.frame.contains(part.centre())) scale = s.scale;
  }
  // The command takes whole points: 50.9 points wide is 50.
  EXPECT_EQ(size->width, static_cast<std::uint32_t>(50 * scale));
  EXPECT_EQ(size->height, static_cast<std::uint32_t>(40 * scale));
}

TEST_P(PlatformContract, ThisProcessKnowsItself) {
  ProcessIdentity& self = d.platform->processIdentity();
  EXPECT_EQ(self.ownPid(), getpid());
  const std::string path = self.executablePath();
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(self.pidPath(getpid()), path);
  EXPECT_FALSE(self.pidPath(d.nobody).has_value());
}

INSTANTIATE_TEST_SUITE_P(Backends, PlatformContract, ::testing::ValuesIn(BACKENDS),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvane
