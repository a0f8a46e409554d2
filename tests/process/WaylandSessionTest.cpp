// The server against a real Wayland desktop, in what is sway's own: a private headless sway
// with foot terminals, and X11 apps through its Xwayland. What every desktop shares is in the
// desktop tables (DesktopEndToEndTable.cpp, DesktopFaultTable.cpp).

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../unit/PngPixels.hpp"
#include "Eventually.hpp"
#include "SimSession.hpp"
#include "SwayDesktop.hpp"
#include "SwaySession.hpp"
#include "text/Base64.hpp"

namespace corvane::testing {
namespace {

// The server on this sway, with the settings from the test. It runs as root, which may use the
// socket of sway's user; the clients run as that user.
Env swayServerEnv(SwaySession& sway) {
  Env e = x11ServerEnv("");
  e["CORVANE_MCP_PLATFORM"] = "wayland";
  e["DISPLAY"] = std::nullopt;
  e["XDG_RUNTIME_DIR"] = sway.runtimeDir();
  e["WAYLAND_DISPLAY"] = sway.waylandDisplay();
  e["SWAYSOCK"] = sway.swaySock();
  return e;
}

class WaylandSession : public SimSession {
 protected:
  void SetUp() override {
    if (!sway.installed()) GTEST_SKIP() << sway.problem();
    ASSERT_TRUE(sway.available()) << sway.problem();
  }

  Env serverEnv() { return swayServerEnv(sway); }

  bool shown(const std::string& title) {
    const auto tree = sway.swaymsg({"-r", "-t", "get_tree"});
    return tree && tree->find("\"name\": \"" + title + "\"") != std::string::npos;
  }

  // A terminal painted `background` (hex RGB), floating at a size of the test's choosing.
  pid_t startPainter(const std::string& title, const std::string& background, int width, int height) {
    // Quoted, so that the whole list is the rule's and not run at once.
    sway.swaymsg({"for_window [title=\"" + title + "\"] \"floating enable, resize set " +
                  std::to_string(width) + " " + std::to_string(height) + ", move position 100 80\""});
    const pid_t pid = sway.spawn({"foot", "--title", title, "-o", "colors.background=" + background,
                                  "-o", "cursor.color=" + background + " " + background, "cat"},
                                 {{"LANG", "C.UTF-8"}}, sway.home() + "/foot.log");
    EXPECT_TRUE(eventually(10, [&] { return shown(title); })) << title << " did not appear";
    return pid;
  }

  SwaySession sway;
};

// Thousands of key requests back to back outrun the compositor's reading of them: they wait for
// room in the socket rather than overflow the client library's buffer, which ends the
// connection. The window is a terminal, which reads its keys as fast as they come (a client
// that falls behind by more than its buffer is cut off by the compositor, whoever sends).
TEST_F(WaylandSession, ALongTextAtFullSpeedArrivesWhole) {
  startPainter("Notes", "ffffff", 300, 200);
  Subprocess server({binaryPath()}, serverEnv());
  call(server, "select_window", JSON::object({{"app", "foot"}}));
  const std::string text(2000, 'x');
  EXPECT_EQ(call(server, "type_text", JSON::object({{"text", text}, {"per_key_delay_ms", 0}})),
            "Typed 2000 characters in foot");
  EXPECT_TRUE(shown("Notes"));
}

// An AI app started outside sway's session has no SWAYSOCK: the server finds sway's socket from
// the compositor's pid and works as with the variable. Without that socket nothing says which
// process a window is or where it lies: a window is taken to be the one process of the user
// named like its app id, and the tools that need its place say what was looked for and how to
// give it. The server runs as sway's user here, as it would in that session (only this user's
// socket is taken), from a copy its user may run.
TEST_F(WaylandSession, WithoutSwaysockSwaysSocketIsFoundAndWithoutThatTheToolsSayWhatIsMissing) {
  const pid_t pid = startPainter("Notes", "3366cc", 300, 200);
  const fs::path copy = fs::path(sway.home()) / "corvane-mcp";
  fs::copy_file(binaryPath(), copy);
  ASSERT_EQ(chown(copy.c_str(), sway.uid(), sway.gid()), 0);
  std::vector<std::string> argv{copy.string()};
  if (getuid() == 0) {
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(sway.uid()),
                               "--regid=" + std::to_string(sway.gid()), "--clear-groups"});
  }
  Env env = serverEnv();
  env["SWAYSOCK"] = std::nullopt;
  env["HOME"] = sway.home();
  {
    Subprocess server(argv, env);
    const auto report = readJSON(call(server, "check_access"));
    ASSERT_TRUE(report);
    EXPECT_EQ(*report->find("desktop")->find("window_manager"), JSON("sway")) << *writeJSON(*report);
    call(server, "select_window", JSON::object({{"app", "foot"}}));
    EXPECT_EQ(call(server, "click_mouse", JSON::object({{"x", 150}, {"y", 100}})),
              "Sent left mouse click in foot");
    const auto capture = captureWindow(server);
    ASSERT_TRUE(capture);
    const RgbaImage* image = &capture->image;
    EXPECT_EQ(std::pair(int(image->width), int(image->height)), std::pair(300, 200));
    // Away from the terminal's cursor and the pointer the click left in the middle.
    for (const auto& [x, y] : {std::pair{200, 166}, std::pair{295, 195}}) {
      EXPECT_EQ(image->at(x, y), (sim::Rgb{0x33, 0x66, 0xcc})) << "at " << x << "," << y;
    }
  }

  // sway's socket out of reach under a name of another kind: a decoy, not sway's.
  const std::string hidden = sway.runtimeDir() + "/sway-ipc.sock";
  ASSERT_EQ(std::rename(sway.swaySock().c_str(), hidden.c_str()), 0);
  Subprocess server(argv, env);
  const auto selected = readJSON(call(server, "select_window", JSON::object({{"app", "foot"}})));
  ASSERT_TRUE(selected);
  EXPECT_EQ(*selected->find("pid"), JSON(pid));
  EXPECT_EQ(*selected->find("focus_confirmed"), JSON(true));
  EXPECT_EQ(call(server, "type_text", JSON::object({{"text", "hello"}})), "Typed 5 characters in foot");
  const std::string missing = "SWAYSOCK is not set and no sway IPC socket of the compositor (pid " +
                              std::to_string(sway.compositorPid()) +
                              ") was found in XDG_RUNTIME_DIR, nor a Hyprland instance of it";
  for (const char* tool : {"click_mouse", "capture_window"}) {
    EXPECT_EQ(call(server, tool, JSON::object(), /*expectError=*/true),
              "This compositor does not tell where its windows are (this server reads window "
              "places from sway's or Hyprland's IPC: " +
                  missing +
                  "), so the pointer tools and capture_window cannot work; list_windows, "
                  "select_window and the keyboard tools can. Under sway or Hyprland, import "
                  "SWAYSOCK (HYPRLAND_INSTANCE_SIGNATURE for Hyprland) into the AI app's "
                  "environment, e.g. with dbus-update-activation-environment or systemctl --user "
                  "import-environment in the compositor's config, and start the AI app again.")
        << tool;
  }
  const auto report = readJSON(call(server, "check_access"));
  ASSERT_TRUE(report);
  const auto& lacking = report->find("desktop")->find("missing")->asArray();
  ASSERT_EQ(lacking.size(), 1u) << *writeJSON(*report);
  EXPECT_EQ(*lacking[0].find("name"), JSON("compositor IPC"));
  EXPECT_EQ(*lacking[0].find("lacking"),
            JSON("Window positions are unknown (" + missing +
                 "): the pointer tools and capture_window refuse."));
  EXPECT_NE(lacking[0].find("fix")->asString().find("systemctl --user import-environment"),
            std::string::npos);
  std::vector<std::string> doctor = argv;
  doctor.push_back("--doctor");
  const auto r = runToEnd(doctor, "", env);
  std::string said;  // the report with its wrapped lines joined
  std::istringstream in(r.out);
  for (std::string word; in >> word;) said += word + " ";
  EXPECT_NE(said.find("compositor IPC : missing - Window positions are unknown (" + missing + ")"),
            std::string::npos)
      << r.out;
  EXPECT_NE(said.find("Fix: Under sway or Hyprland, import SWAYSOCK"), std::string::npos) << r.out;
  ASSERT_EQ(std::rename(hidden.c_str(), sway.swaySock().c_str()), 0);
}

// No grant exists here: check_access names the compositor and the protocols it has, and never
// sends anyone to System Settings.
TEST_F(WaylandSession, CheckAccessNamesTheCompositorAndWhatItLacks) {
  for (const bool ipc : {true, false}) {
    Env env = serverEnv();
    if (!ipc) env["SWAYSOCK"] = std::nullopt;
    Subprocess server({binaryPath()}, env);
    const auto report = readJSON(call(server, "check_access"));
    ASSERT_TRUE(report);
    EXPECT_EQ(*report->find("trusted"), JSON(true));
    EXPECT_EQ(writeJSON(*report)->find("System Settings"), std::string::npos) << *writeJSON(*report);
    const JSON* desktop = report->find("desktop");
    ASSERT_TRUE(desktop) << *writeJSON(*report);
    EXPECT_EQ(*desktop->find("backend"), JSON("Wayland"));
    EXPECT_EQ(*desktop->find("window_manager"), JSON(ipc ? "sway" : ""));
    const auto& present = desktop->find("present")->asArray();
    EXPECT_NE(std::find(present.begin(), present.end(), JSON("zwlr_screencopy_manager_v1")), present.end());
    const auto& missing = desktop->find("missing")->asArray();
    ASSERT_EQ(missing.size(), ipc ? 0u : 1u) << *writeJSON(*desktop);
    if (!ipc) {
      EXPECT_EQ(*missing[0].find("name"), JSON("compositor IPC"));
    }
  }
}

#ifdef CORVANE_X_CLIENT

// A key press an X client logged: the keysym it read and the modifier state with it.
struct XPress {
  unsigned long keysym;
  unsigned state;
  bool operator==(const XPress&) const = default;
};

std::ostream& operator<<(std::ostream& out, const XPress& p) {
  return out << "(keysym 0x" << std::hex << p.keysym << ", state 0x" << p.state << std::dec << ")";
}

// The presses in an X client's log: the tests' own client's "key <keysym> <state>" lines, or
// xev's KeyPress events ("state 0x1, keycode 38 (keysym 0x41, A)" on the event's third line).
std::vector<XPress> xPresses(const std::string& log) {
  std::vector<XPress> presses;
  std::ifstream in(log);
  bool inXevPress = false;
  for (std::string line; std::getline(in, line);) {
    unsigned long keysym = 0;
    unsigned state = 0, keycode = 0;
    if (std::sscanf(line.c_str(), "key %lx %x", &keysym, &state) == 2) {
      presses.push_back({keysym, state});
    } else if (line.rfind("KeyPress event", 0) == 0) {
      inXevPress = true;
    } else if (line.rfind("KeyRelease event", 0) == 0 || line.empty()) {
      inXevPress = false;
    } else if (inXevPress &&
               std::sscanf(line.c_str(), " state 0x%x, keycode %u (keysym 0x%lx", &state, &keycode,
                           &keysym) == 3) {
      presses.push_back({keysym, state});
      inXevPress = false;
    }
  }
  return presses;
}

// Where a window floats, in layout points.
struct Frame {
  int x, y, width, height;
};

// sway with its Xwayland, started once for every X11 case: X clients reach it only from inside
// its namespaces, where the session starts them.
class XwaylandSession : public SimSession {
 protected:
  void SetUp() override {
    if (!sway.installed()) GTEST_SKIP() << sway.problem();
    ASSERT_TRUE(sway.available()) << sway.problem();
  }

  Env serverEnv() { return swayServerEnv(sway); }

  std::optional<JSON> nodeOf(pid_t pid) { return sway.nodeOf(pid); }

  // Starts an X client whose window is titled `title`, floating at `frame`; waits until sway
  // shows it there as an Xwayland window.
  pid_t startX(const std::vector<std::string>& argv, const std::string& title, Frame frame,
               const std::string& output) {
    sway.swaymsg({"for_window [title=\"" + title + "\"] \"floating enable, resize set " +
                  std::to_string(frame.width) + " " + std::to_string(frame.height) + ", move position " +
                  std::to_string(frame.x) + " " + std::to_string(frame.y) + "\""});
    const pid_t pid = sway.spawnX(argv, {{"LANG", "C.UTF-8"}}, output);
    EXPECT_GT(pid, 0) << argv[0] << " did not start";
    EXPECT_TRUE(eventually(15, [&] {
      const auto node = nodeOf(pid);
      const JSON* shell = node ? node->find("shell") : nullptr;
      const JSON* rect = node ? node->find("rect") : nullptr;
      return shell && shell->asString() == "xwayland" && rect &&
             rect->find("width")->asNumber() == frame.width && rect->find("x")->asNumber() == frame.x;
    })) << title << " did not appear at its place; sway's log ends:\n" << sway.logTail();
    return pid;
  }

  // The tests' X client, from a copy the session's user may run.
  std::string xClient() {
    const fs::path copy = fs::path(sway.home()) / "corvane_x_client";
    std::error_code error;
    fs::copy_file(CORVANE_X_CLIENT, copy, fs::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(chown(copy.c_str(), sway.uid(), sway.gid()), 0);
    return copy.string();
  }

  SwaySession sway{SwaySession::Xwayland::on};
};

// X11 apps are windows like the others: listed with their pids, typed into with chords and
// with characters beyond the keymap (each of which uploads it again), exactly, in both the
// tests' own client and xev; Xwayland, which holds no key code above 255, is the same process
// afterwards; a click lands where it was aimed; and a capture shows what grim shows.
TEST_F(XwaylandSession, X11AppsAreListedTypedIntoClickedAndCapturedExactly) {
  const Frame probeFrame{100, 80, 320, 200}, xevFrame{600, 80, 320, 240};
  const std::string probeLog = sway.home() + "/probe.log", xevLog = sway.home() + "/xev.log";
  const pid_t probe = startX({xClient(), "--class", "Probe", "--log", probeLog, "--window", "Probe",
                              "0", "0", "320", "200", "336699", "cc6633"},
                             "Probe", probeFrame, sway.home() + "/probe.out");
  const pid_t xev = startX({"stdbuf", "-oL", "xev"}, "Event Tester", xevFrame, xevLog);
  if (HasFailure()) return;
  const std::optional<pid_t> xwayland = sway.xwaylandPid();
  ASSERT_TRUE(xwayland) << "no Xwayland runs for the session";

  Subprocess server({binaryPath()}, serverEnv());
  const auto list = readJSON(call(server, "list_windows"));
  ASSERT_TRUE(list);
  std::map<pid_t, std::string> ids;
  for (const JSON& w : list->asArray()) ids[static_cast<pid_t>(w.find("pid")->asNumber())] = w.find("id")->asString();
  ASSERT_TRUE(ids.count(probe)) << *writeJSON(*list);
  ASSERT_TRUE(ids.count(xev)) << *writeJSON(*list);

  constexpr unsigned shift = 1, control = 4, alt = 8;
  struct Case {
    const char* tool;
    JSON arguments;
    std::vector<XPress> presses;  // modifiers included, as the client logs them
  };
  const std::vector<Case> cases = {
      {"press_keys", JSON::object({{"keys", "shift+a"}}), {{0xffe1, 0}, {'A', shift}}},
      {"press_keys", JSON::object({{"keys", "ctrl+b"}}), {{0xffe3, 0}, {'b', control}}},
      {"press_keys", JSON::object({{"keys", "alt+x"}}), {{0xffe9, 0}, {'x', alt}}},
      {"press_keys", JSON::object({{"keys", "ctrl+shift+t"}}), {{0xffe3, 0}, {0xffe1, control}, {'T', control | shift}}},
      {"type_text", JSON::object({{"text", "Hi, é€!"}}),
       {{0xffe1, 0}, {'H', shift}, {'i', 0}, {',', 0}, {' ', 0}, {0xe9, 0}, {0x10020ac, 0}, {0xffe1, 0}, {'!', shift}}},
  };
  for (const auto& window : {std::pair{probe, probeLog}, std::pair{xev, xevLog}}) {
    const std::string& log = window.second;
    const auto selected = readJSON(call(server, "select_window", JSON::object({{"window_id", ids[window.first]}})));
    ASSERT_TRUE(selected);
    ASSERT_EQ(*selected->find("focus_confirmed"), JSON(true)) << log;
    for (const Case& c : cases) {
      SCOPED_TRACE(log + ": " + c.tool + " " + *writeJSON(c.arguments));
      const size_t before = xPresses(log).size();
      const std::string said = call(server, c.tool, c.arguments);
      EXPECT_TRUE(said.rfind(std::string(c.tool) == "type_text" ? "Typed" : "Pressed", 0) == 0) << said;
      std::vector<XPress> arrived;
      eventually(5, [&] {
        const std::vector<XPress> all = xPresses(log);
        arrived.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
        return arrived.size() >= c.presses.size();
      });
      EXPECT_EQ(arrived, c.presses);
    }
  }
  EXPECT_EQ(sway.xwaylandPid(), xwayland) << "Xwayland ended; sway's log ends:\n" << sway.logTail(40);

  // A click lands at its window point.
  call(server, "select_window", JSON::object({{"window_id", ids[probe]}}));
  const std::string clicked = call(server, "click_mouse", JSON::object({{"x", 50}, {"y", 40}}));
  EXPECT_EQ(clicked.rfind("Sent left mouse click", 0), 0u) << clicked;
  std::string buttons;
  eventually(5, [&] {
    std::ifstream in(probeLog);
    buttons.clear();
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("button ", 0) == 0) buttons += line + "\n";
    }
    return buttons.find("release") != std::string::npos;
  });
  EXPECT_EQ(buttons, "button 1 press 50 40\nbutton 1 release 50 40\n");

  // The capture is the window as the compositor shows it, pixel for pixel.
  const auto capture = captureWindow(server);
  ASSERT_TRUE(capture);
  const RgbaImage* captured = &capture->image;
  const std::string shotPath = sway.home() + "/grim.png";
  const pid_t grim = sway.spawn({"grim", "-g",
                                 std::to_string(probeFrame.x) + "," + std::to_string(probeFrame.y) + " " +
                                     std::to_string(probeFrame.width) + "x" + std::to_string(probeFrame.height),
                                 shotPath});
  ASSERT_EQ(sway.wait(grim, 10), 0);
  std::ifstream shotFile(shotPath, std::ios::binary);
  const std::string shotBytes((std::istreambuf_iterator<char>(shotFile)), std::istreambuf_iterator<char>());
  const auto shot = decodePng(shotBytes);
  ASSERT_TRUE(shot);
  ASSERT_EQ(captured->width, shot->width);
  ASSERT_EQ(captured->height, shot->height);
  EXPECT_EQ(captured->at(10, 10), (sim::Rgb{0x33, 0x66, 0x99}));
  EXPECT_EQ(captured->at(shot->width - 10, shot->height - 10), (sim::Rgb{0xcc, 0x66, 0x33}));
  size_t differing = 0;
  for (std::uint32_t y = 0; y < shot->height; ++y) {
    for (std::uint32_t x = 0; x < shot->width; ++x) differing += captured->at(x, y) == shot->at(x, y) ? 0 : 1;
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(sway.xwaylandPid(), xwayland);
}

#endif

// A terminal program may title its window with any bytes; foot passes them on as they are. With
// such a window on the desktop, from the start or from the middle of the session, every window is
// still listed (that title with U+FFFD in place of what is not UTF-8), and the pointer and
// capture follow the selected window to where it is now.
class WaylandBadTitle : public SimSession {
 protected:
  void SetUp() override {
    if (!desktop.installed()) GTEST_SKIP() << desktop.problem();
    ASSERT_TRUE(desktop.running()) << desktop.problem();
  }

  SwaySession& sway() { return desktop.session(); }

  pid_t startBadlyTitledTerminal() {
    const pid_t pid = sway().spawn(
        {"foot", "sh", "-c", "printf '\\033]2;bad\\377\\376end\\007'; sleep 60"},
        {{"LANG", "C.UTF-8"}}, sway().home() + "/bad-title.log");
    EXPECT_TRUE(eventually(10, [&] {
      const auto tree = sway().swaymsg({"-r", "-t", "get_tree"});
      return tree && tree->find("\"name\": \"bad\xff\xfe" "end\"") != std::string::npos;
    })) << "foot did not take the title";
    return pid;
  }

  // Where sway has the content of the process's window; none while it has none.
  std::optional<Rect> contentOf(pid_t pid) {
    const auto node = sway().nodeOf(pid);
    if (!node) return std::nullopt;
    const JSON* outer = node->find("rect");
    const JSON* inner = node->find("window_rect");
    const auto at = [](const JSON* r, const char* name) {
      return static_cast<int>(r->find(name)->asNumber());
    };
    return Rect{at(outer, "x") + at(inner, "x"), at(outer, "y") + at(inner, "y"),
                at(inner, "width"), at(inner, "height")};
  }

  std::vector<std::string> listed(Subprocess& server) {
    std::vector<std::string> out;
    const auto windows = readJSON(call(server, "list_windows"));
    if (!windows) return out;
    for (const JSON& w : windows->asArray()) {
      out.push_back(w.find("app")->asString() + ": " + w.find("title")->asString());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  SwayDesktop desktop;
};

TEST_F(WaylandBadTitle, EveryWindowIsListedAndThePointerAndCaptureFollowTheSelectedOne) {
  const std::vector<std::string> everyWindow{"foot: bad\uFFFD\uFFFDend", "wev: wev"};
  for (const bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "there from the start" : "appearing mid-session");
    const pid_t terminal = atStart ? startBadlyTitledTerminal() : -1;
    const auto probe =
        desktop.startLoggingWindow(atStart ? "probe-early" : "probe-late", 0, {100, 80, 427, 300});
    ASSERT_TRUE(probe) << "wev did not appear";
    Env env = x11ServerEnv("");
    for (const auto& [name, value] : desktop.serverEnvironment()) env[name] = value;
    Subprocess server({binaryPath()}, env);
    if (atStart) EXPECT_EQ(listed(server), everyWindow);
    call(server, "select_window", JSON::object({{"app", "wev"}}));
    const pid_t late = atStart ? terminal : startBadlyTitledTerminal();
    EXPECT_EQ(listed(server), everyWindow);
    // The selected window moves over the terminal's half, away from where it was selected.
    sway().swaymsg({"[pid=" + std::to_string(probe->pid) + "] move position 700 300"});
    ASSERT_TRUE(eventually(10, [&] {
      const auto rect = contentOf(probe->pid);
      return rect && rect->x == 700 && rect->y == 300;
    })) << "wev did not move";
    const Rect content = *contentOf(probe->pid);

    EXPECT_EQ(call(server, "click_mouse", JSON::object({{"x", 50}, {"y", 40}})),
              "Sent left mouse click in wev");
    EXPECT_TRUE(eventually(5, [&] { return desktop.received(*probe).buttonsReleased() == 1; }));
    const Received r = desktop.received(*probe);
    ASSERT_EQ(r.buttons.size(), 2u) << "the click did not land in the selected window";
    EXPECT_EQ(std::pair(r.buttons[0].x, r.buttons[0].y), std::pair(50, 40));

    const auto capture = captureWindow(server);
    ASSERT_TRUE(capture);
    const RgbaImage* image = &capture->image;
    EXPECT_EQ(std::pair(int(image->width), int(image->height)), std::pair(content.width, content.height));

    desktop.close(*probe);
    sway().kill(late);
    EXPECT_TRUE(eventually(10, [&] { return !contentOf(probe->pid) && !contentOf(late); }));
  }
}

}  // namespace
}  // namespace corvane::testing
