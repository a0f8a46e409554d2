// What the X11 backend reads from the window manager and the X server about real clients: owner
// pids with and without _NET_WM_PID, window types, app identity, minimizing.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "XvfbSession.hpp"
#include "platform/x11/X11Backend.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class X11Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop.installed()) GTEST_SKIP() << desktop.problem();
    ASSERT_TRUE(desktop.available()) << desktop.problem();
  }
  void TearDown() override { fs::remove(ready); }

  pid_t start(std::vector<std::string> options, const std::string& title) {
    fs::remove(ready);
    std::vector<std::string> argv{testing::xClientPath(), "--ready", ready};
    argv.insert(argv.end(), options.begin(), options.end());
    for (const char* a : {"--window", title.c_str(), "50", "60", "200", "100", "aaaaaa", "aaaaaa"}) {
      argv.emplace_back(a);
    }
    const pid_t pid = desktop.spawn(argv);
    EXPECT_TRUE(testing::eventually(10, [&] { return fs::exists(ready); }));
    return pid;
  }

  std::unique_ptr<Platform> connect() {
    Connection c = x11::connect({{"DISPLAY", desktop.display()}});
    EXPECT_TRUE(c.platform) << c.reason;
    return std::move(c.platform);
  }

  std::optional<std::int64_t> layerOf(Platform& p, pid_t pid) {
    for (const WindowInfo& w : p.windowServer().windowList()) {
      if (w.ownerPid == pid) return w.layer;
    }
    return std::nullopt;
  }

  testing::XvfbSession desktop;
  std::string ready = fs::temp_directory_path() / ("corvane-x11-windows-" + std::to_string(getpid()));
};

TEST_F(X11Windows, OwnersTypesAndIdentityOfTheClients) {
  const pid_t plain = start({"--class", "Plain", "--instance", "plain"}, "Plain Window");
  const pid_t anonymous = start({"--class", "Anonymous", "--no-pid"}, "No Pid");
  const pid_t dock = start({"--class", "Panel", "--type", "DOCK"}, "A Dock");
  const pid_t splash = start({"--class", "Splash", "--type", "SPLASH"}, "A Splash");
  const auto platform = connect();
  ASSERT_TRUE(platform);
  ASSERT_TRUE(testing::eventually(5, [&] { return layerOf(*platform, splash).has_value(); }));

  EXPECT_EQ(layerOf(*platform, plain), 0);
  EXPECT_EQ(layerOf(*platform, anonymous), 0) << "the X-Resource extension names the owner";
  EXPECT_NE(layerOf(*platform, dock).value_or(0), 0);
  EXPECT_NE(layerOf(*platform, splash).value_or(0), 0);

  WindowServer& ws = platform->windowServer();
  const auto app = ws.runningApp(plain);
  ASSERT_TRUE(app);
  EXPECT_EQ(app->name, "Plain");
  EXPECT_EQ(app->bundleId, "plain.Plain");
  EXPECT_EQ(app->policy, ActivationPolicy::regular);
  EXPECT_EQ(ws.runningApp(dock)->policy, ActivationPolicy::accessory);
  EXPECT_EQ(ws.runningApp(anonymous)->name, "Anonymous");
}

TEST_F(X11Windows, MinimizingAndRestoringAWindow) {
  const pid_t pid = start({"--class", "Sleepy"}, "Sleepy Window");
  const auto platform = connect();
  ASSERT_TRUE(platform);
  Accessibility& ax = platform->accessibility();
  const auto windows = axAs<ElementList>(ax.attribute(ax.applicationElement(pid), "AXWindows"));
  ASSERT_TRUE(windows && windows->size() == 1);
  const Element w = windows->front();
  EXPECT_EQ(axAs<bool>(ax.attribute(w, "AXMinimized")), false);
  EXPECT_TRUE(ax.setAttribute(w, "AXMinimized", true));
  EXPECT_TRUE(testing::eventually(5, [&] { return axAs<bool>(ax.attribute(w, "AXMinimized")) == true; }));
  EXPECT_TRUE(ax.setAttribute(w, "AXMinimized", false));
  EXPECT_TRUE(testing::eventually(5, [&] {
    return axAs<bool>(ax.attribute(w, "AXMinimized")) == false &&
           axAs<bool>(ax.attribute(w, "AXMain")) == true;
  }));
}

TEST_F(X11Windows, AWindowGoneMidSessionIsAFailedReadNotACrash) {
  const pid_t pid = start({"--class", "Brief"}, "Brief Window");
  const auto platform = connect();
  ASSERT_TRUE(platform);
  Accessibility& ax = platform->accessibility();
  const auto windows = axAs<ElementList>(ax.attribute(ax.applicationElement(pid), "AXWindows"));
  ASSERT_TRUE(windows && windows->size() == 1);
  desktop.kill(pid);
  const Element w = windows->front();
  ASSERT_TRUE(testing::eventually(5, [&] { return !ax.attribute(w, "AXTitle").has_value(); }));
  for (const char* name : {"AXPosition", "AXSize", "AXMinimized", "AXRole"}) {
    EXPECT_FALSE(ax.attribute(w, name).has_value()) << name;
  }
  EXPECT_FALSE(ax.setAttribute(w, "AXMain", true));
  EXPECT_FALSE(ax.performAction(w, "AXRaise"));
  EXPECT_FALSE(platform->missingDesktop().has_value());
}

TEST_F(X11Windows, ALyingOrImpossiblePidNeitherRenamesAnAppNorHidesAWindow) {
  const pid_t honest = start({"--class", "Honest"}, "Honest Window");
  // In front of the honest app's window, claiming its pid.
  const pid_t liar = start({"--class", "Liar", "--pid", std::to_string(honest)}, "Liar Window");
  const pid_t ghost = start({"--class", "Ghost", "--pid", "2147483000"}, "Ghost Window");
  const auto platform = connect();
  ASSERT_TRUE(platform);
  ASSERT_TRUE(testing::eventually(5, [&] { return layerOf(*platform, ghost).has_value(); }))
      << "a window claiming a pid no process has is listed under its real owner";
  EXPECT_EQ(layerOf(*platform, liar), 0);

  WindowServer& ws = platform->windowServer();
  EXPECT_EQ(ws.runningApp(honest)->name, "Honest");
  EXPECT_EQ(ws.runningApp(liar)->name, "Liar");
  EXPECT_EQ(ws.runningApp(ghost)->name, "Ghost");
  Accessibility& ax = platform->accessibility();
  const auto windows = axAs<ElementList>(ax.attribute(ax.applicationElement(honest), "AXWindows"));
  ASSERT_TRUE(windows);
  ASSERT_EQ(windows->size(), 1u);
  EXPECT_EQ(axAs<std::string>(ax.attribute(windows->front(), "AXTitle")), "Honest Window");
}

// Any X client may write the root window's client list. A list of bogus ids is skipped in one
// batch, one longer than any desktop's is set aside for the window tree; the connection lives.
TEST_F(X11Windows, AHostileClientListCostsLittleAndKillsNothing) {
  const pid_t one = start({"--class", "One"}, "One");
  const pid_t two = start({"--class", "Two"}, "Two");
  const auto platform = connect();
  ASSERT_TRUE(platform);
  ASSERT_TRUE(testing::eventually(5, [&] { return layerOf(*platform, two).has_value(); }));

  Display* d = XOpenDisplay(desktop.display().c_str());
  ASSERT_TRUE(d);
  const Window root = DefaultRootWindow(d);
  const Atom stacking = XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False);
  std::vector<long> real;
  {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, root, stacking, 0, 1024, False, XA_WINDOW, &type, &format, &count,
                       &after, &data);
    for (unsigned long i = 0; data && i < count; ++i) real.push_back(reinterpret_cast<long*>(data)[i]);
    if (data) XFree(data);
  }
  ASSERT_EQ(real.size(), 2u);
  struct Case {
    const char* label;
    std::size_t bogus;
  };
  for (const Case c : {Case{"a thousand bogus ids below the real ones", 1000},
                       Case{"65,536 bogus ids below the real ones", 65536}}) {
    std::vector<long> list;
    for (std::size_t i = 0; i < c.bogus; ++i) list.push_back(long(0x1fe00000 + i));
    list.insert(list.end(), real.begin(), real.end());
    XChangeProperty(d, root, stacking, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
    XSync(d, False);
    const auto listed = platform->windowServer().windowList();
    EXPECT_EQ(listed.size(), 2u) << c.label;
    EXPECT_EQ(layerOf(*platform, one), 0) << c.label;
    EXPECT_EQ(layerOf(*platform, two), 0) << c.label;
    EXPECT_FALSE(platform->missingDesktop().has_value()) << c.label;
  }
  XCloseDisplay(d);
}

// Without an EWMH window manager: the top-level windows with WM_STATE, focus through the input
// focus, and the start-up line says that focus cannot be confirmed.
TEST(X11WithoutEwmh, WindowsWithWmStateAreListedAndFocusedDirectly) {
  testing::XvfbSession bare(false);
  if (!bare.installed()) GTEST_SKIP() << bare.problem();
  ASSERT_TRUE(bare.available()) << bare.problem();
  const std::string ready = fs::temp_directory_path() / ("corvane-x11-bare-" + std::to_string(getpid()));
  fs::remove(ready);
  const pid_t pid = bare.spawn({testing::xClientPath(), "--wm-state", "--class", "Bare", "--ready",
                                ready, "--window", "Bare One", "10", "10", "100", "80", "111111",
                                "111111", "--window", "Bare Two", "200", "10", "100", "80", "222222",
                                "222222"});
  ASSERT_TRUE(testing::eventually(10, [&] { return fs::exists(ready); }));
  fs::remove(ready);
  Connection c = x11::connect({{"DISPLAY", bare.display()}});
  ASSERT_TRUE(c.platform) << c.reason;
  EXPECT_NE(c.platform->description().find("focus cannot be confirmed"), std::string::npos);
  Accessibility& ax = c.platform->accessibility();
  const Element app = ax.applicationElement(pid);
  const auto windows = axAs<ElementList>(ax.attribute(app, "AXWindows"));
  ASSERT_TRUE(windows);
  ASSERT_EQ(windows->size(), 2u);
  const Element back = windows->back();
  EXPECT_TRUE(ax.setAttribute(back, "AXMain", true));
  EXPECT_TRUE(testing::eventually(2, [&] { return axAs<bool>(ax.attribute(back, "AXMain")) == true; }));
  EXPECT_EQ(axAs<bool>(ax.attribute(app, "AXFrontmost")), true);
}

TEST_F(X11Windows, AFrozenServerCostsOneCallItsTimeOutThenTheConnectionIsLost) {
  Connection c = x11::connect({{"DISPLAY", desktop.display()}}, 0.2);
  ASSERT_TRUE(c.platform) << c.reason;
  ASSERT_FALSE(c.platform->windowServer().screens().empty());
  desktop.freezeServer();
  // Returns (after the time-out) rather than waiting for the server for ever.
  EXPECT_TRUE(c.platform->windowServer().windowList().empty());
  EXPECT_TRUE(c.platform->missingDesktop().has_value());
  EXPECT_FALSE(c.platform->accessibility().isTrusted());
  EXPECT_FALSE(c.platform->events().postToSystem(Event::keyDown(0)));
}

TEST_F(X11Windows, AFrozenServerAtStartUpCostsTheTimeOutAndSaysSo) {
  desktop.freezeServer();
  const Connection c = x11::connect({{"DISPLAY", desktop.display()}}, 0.2);
  EXPECT_FALSE(c.platform);
  EXPECT_EQ(c.reason, "the X server at DISPLAY=" + desktop.display() + " did not answer within 1 s");
}

}  // namespace
}  // namespace corvane
