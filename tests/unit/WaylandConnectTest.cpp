// The Wayland probe: why the backend cannot start, for each way a compositor can fall short,
// against compositors of the test's own (FakeCompositor).

#include <gtest/gtest.h>

#include <signal.h>

#include "FakeCompositor.hpp"
#include "SwaySession.hpp"
#include "platform/PlatformFactory.hpp"
#include "platform/wayland/WaylandBackend.hpp"
#include "platform/wayland/WaylandProbe.hpp"

namespace corvane::testing {
namespace {

// Every required global but those named.
std::vector<std::string> requiredBut(const std::vector<std::string>& left) {
  std::vector<std::string> globals{"wl_compositor", "xdg_wm_base"};
  for (const std::string_view name : wayland::REQUIRED_GLOBALS) {
    if (std::find(left.begin(), left.end(), name) == left.end()) globals.emplace_back(name);
  }
  return globals;
}

std::string reasonFor(const FakeCompositor& compositor, Environment env = {}) {
  env["XDG_RUNTIME_DIR"] = compositor.runtimeDir();
  env["WAYLAND_DISPLAY"] = compositor.socketName();
  return wayland::connect(env, 0.3).reason;
}

TEST(WaylandConnect, AMissingProtocolIsNamed) {
  const struct {
    std::vector<std::string> missing;
    const char* desktop;  // XDG_CURRENT_DESKTOP, or none
    std::string reason;
  } CASES[] = {
      {{"zwlr_virtual_pointer_manager_v1"}, nullptr,
       "the compositor offers no zwlr_virtual_pointer_manager_v1 (the wlroots compositors such as "
       "sway, Hyprland, river, labwc and Wayfire offer them)"},
      {{"zwlr_foreign_toplevel_manager_v1", "zwp_virtual_keyboard_manager_v1",
        "zwlr_screencopy_manager_v1"},
       "ubuntu:GNOME",
       "the compositor offers no zwlr_foreign_toplevel_manager_v1, zwp_virtual_keyboard_manager_v1 "
       "or zwlr_screencopy_manager_v1; GNOME and KDE offer the desktop portals instead, which this "
       "build does not speak yet, so only X11 apps are reachable, through X11 when DISPLAY is set"},
      {{"wl_seat"}, "KDE", ""},
  };
  for (const auto& c : CASES) {
    const FakeCompositor compositor(requiredBut(c.missing));
    Environment env;
    if (c.desktop) env["XDG_CURRENT_DESKTOP"] = c.desktop;
    const std::string reason = reasonFor(compositor, env);
    if (c.reason.empty()) {
      EXPECT_TRUE(reason.starts_with("the compositor offers no wl_seat; GNOME and KDE")) << reason;
    } else {
      EXPECT_EQ(reason, c.reason);
    }
  }
}

// A compositor that names every protocol but implements none of them.
TEST(WaylandConnect, ACompositorThatRefusesTheRequestsIsNamed) {
  const FakeCompositor compositor(requiredBut({}));
  EXPECT_EQ(reasonFor(compositor), "the compositor at WAYLAND_DISPLAY=wayland-test refused the "
                                   "backend's requests (a protocol error)");
}

TEST(WaylandConnect, WhereThereIsNoCompositorOrItIsSilent) {
  const FakeCompositor silent({}, /*silent=*/true);
  EXPECT_EQ(reasonFor(silent), "the compositor at WAYLAND_DISPLAY=wayland-test does not answer");

  EXPECT_EQ(wayland::connect({}).reason, "WAYLAND_DISPLAY is not set");
  EXPECT_EQ(wayland::connect({{"WAYLAND_DISPLAY", " "}}).reason, "WAYLAND_DISPLAY is not set");
  EXPECT_EQ(wayland::connect({{"WAYLAND_DISPLAY", "wayland-0"}}).reason,
            "XDG_RUNTIME_DIR is not set, so WAYLAND_DISPLAY=wayland-0 names no socket");
  const std::string reason =
      wayland::connect({{"WAYLAND_DISPLAY", "/nonexistent/wayland-9"}}).reason;
  EXPECT_EQ(reason, "the compositor at WAYLAND_DISPLAY=/nonexistent/wayland-9 cannot be reached "
                    "(/nonexistent/wayland-9: No such file or directory)");
}

// A real wlroots compositor offers every protocol the backend binds; one that
// stopped answering costs a bounded wait, one that is gone is named as such.
TEST(WaylandConnect, HeadlessSwayOffersEverythingAndItsEndIsNamed) {
  SwaySession sway;
  if (!sway.installed()) GTEST_SKIP() << sway.problem();
  ASSERT_TRUE(sway.available()) << sway.problem();
  const Environment env{{"XDG_RUNTIME_DIR", sway.runtimeDir()},
                        {"WAYLAND_DISPLAY", sway.waylandDisplay()}};
  const std::string at = "the compositor at WAYLAND_DISPLAY=" + sway.waylandDisplay();
  {
    const Connection connected = wayland::connect(env, 5);
    EXPECT_TRUE(connected.platform) << connected.reason;
  }
  kill(sway.compositorPid(), SIGSTOP);
  EXPECT_EQ(wayland::connect(env, 0.3).reason, at + " does not answer");
  kill(sway.compositorPid(), SIGCONT);
  sway.killCompositor();
  EXPECT_TRUE(wayland::connect(env, 5).reason.starts_with(at + " cannot be reached ("))
      << wayland::connect(env, 5).reason;
}

TEST(WaylandConnect, AskedForByNameEveryToolSaysWhy) {
  const FakeCompositor compositor(requiredBut({"zwlr_screencopy_manager_v1"}));
  const auto platform = makePlatform({{"CORVANE_MCP_PLATFORM", "wayland"},
                                      {"XDG_RUNTIME_DIR", compositor.runtimeDir()},
                                      {"WAYLAND_DISPLAY", compositor.socketName()}},
                                     "corvane-mcp");
  ASSERT_TRUE(platform->missingDesktop());
  EXPECT_NE(platform->missingDesktop()->find("the wayland backend that CORVANE_MCP_PLATFORM asks "
                                             "for cannot start (the compositor offers no "
                                             "zwlr_screencopy_manager_v1"),
            std::string::npos)
      << *platform->missingDesktop();
}

}  // namespace
}  // namespace corvane::testing
