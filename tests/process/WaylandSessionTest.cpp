// The server against a real Wayland desktop: a private headless sway with real clients. wev
// logs every key, button and axis event its window receives; foot paints a known colour for
// the captures; sway's own IPC says where the focus is. Everything is asserted from what the
// clients got, what the screen shows or what sway says.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "../unit/PngPixels.hpp"
#include "Eventually.hpp"
#include "SimSession.hpp"
#include "SwaySession.hpp"
#include "text/Base64.hpp"

namespace corvane::testing {
namespace {

class WaylandSession : public SimSession {
 protected:
  void SetUp() override {
    if (!sway.installed()) GTEST_SKIP() << sway.problem();
    ASSERT_TRUE(sway.available()) << sway.problem();
  }

  // The server on this sway, with the settings from the test. It runs as root, which may use
  // the socket of sway's user; the clients run as that user.
  Env serverEnv() {
    Env e = x11ServerEnv("");
    e["CORVANE_MCP_PLATFORM"] = "wayland";
    e["DISPLAY"] = std::nullopt;
    e["XDG_RUNTIME_DIR"] = sway.runtimeDir();
    e["WAYLAND_DISPLAY"] = sway.waylandDisplay();
    e["SWAYSOCK"] = sway.swaySock();
    return e;
  }

  bool shown(const std::string& title) {
    const auto tree = sway.swaymsg({"-r", "-t", "get_tree"});
    return tree && tree->find("\"name\": \"" + title + "\"") != std::string::npos;
  }

  // wev in a window of its own, its events logged line by line.
  pid_t startWev() {
    const pid_t pid = sway.spawn({"stdbuf", "-oL", "wev"}, {{"LANG", "C.UTF-8"}}, wevLog);
    EXPECT_TRUE(eventually(10, [&] { return shown("wev"); })) << "wev did not appear";
    return pid;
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

  std::string wevText() {
    std::ifstream in(wevLog);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The key events wev saw, once each: it logs an event for every wl_keyboard it holds (it
  // takes a new one whenever the seat's capabilities change), all with the event's one serial.
  struct KeyEvent {
    bool pressed;
    std::string sym;
  };
  std::vector<KeyEvent> keyEvents() {
    std::vector<KeyEvent> events;
    std::set<std::string> serials;
    const std::string text = wevText();
    static const std::regex key(R"(key: serial: (\d+); time: \d+; key: \d+; state: (\d) \(\w+\)\s+sym: (\S+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it) {
      if (serials.insert((*it)[1]).second) events.push_back({(*it)[2] == "1", (*it)[3]});
    }
    return events;
  }

  // The keysym names of the keys pressed, modifiers left out.
  std::vector<std::string> pressedSyms() {
    std::vector<std::string> syms;
    for (const KeyEvent& e : keyEvents()) {
      const bool modifier = e.sym.starts_with("Shift") || e.sym.starts_with("Control") ||
                            e.sym.starts_with("Alt") || e.sym.starts_with("Super");
      if (e.pressed && !modifier) syms.push_back(e.sym);
    }
    return syms;
  }

  size_t count(const std::string& needle) {
    const std::string text = wevText();
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }

  // The name of the node sway says has the focus; empty when none has.
  std::string focusedName() {
    const auto tree = readJSON(sway.swaymsg({"-t", "get_tree", "-r"}).value_or(""));
    if (!tree) return "";
    std::vector<const JSON*> nodes{&*tree};
    while (!nodes.empty()) {
      const JSON* node = nodes.back();
      nodes.pop_back();
      const JSON* focused = node->find("focused");
      if (focused && focused->asBool()) return node->find("name")->asString();
      for (const char* children : {"nodes", "floating_nodes"}) {
        if (const JSON* list = node->find(children)) {
          for (const JSON& child : list->asArray()) nodes.push_back(&child);
        }
      }
    }
    return "";
  }

  std::string windowId(Subprocess& server, const std::string& title) {
    const auto windows = readJSON(call(server, "list_windows"));
    if (!windows) return "";
    for (const JSON& w : windows->asArray()) {
      if (w.find("title")->asString() == title) return w.find("id")->asString();
    }
    return "";
  }

  SwaySession sway;
  std::string wevLog = sway.home() + "/wev.log";
};

TEST_F(WaylandSession, ListSelectTypePressClickAndScrollReachTheClient) {
  const pid_t pid = startWev();
  Subprocess server({binaryPath()}, serverEnv());
  const std::string id = windowId(server, "wev");
  ASSERT_FALSE(id.empty());
  const auto selected = readJSON(call(server, "select_window", JSON::object({{"window_id", id}})));
  ASSERT_TRUE(selected);
  EXPECT_EQ(*selected->find("focus_confirmed"), JSON(true));
  EXPECT_EQ(*selected->find("pid"), JSON(pid));

  // Shifted keys, a character from Latin-1 and one beyond it, neither on the keymap we start with.
  call(server, "type_text", JSON::object({{"text", "Hi é€!"}, {"per_key_delay_ms", 0}}));
  ASSERT_TRUE(eventually(5, [&] { return pressedSyms().size() >= 6; })) << wevText();
  // xkbcommon names the Unicode keysym of the euro sign by its code point.
  EXPECT_EQ(pressedSyms(),
            (std::vector<std::string>{"H", "i", "space", "eacute", "U20AC", "exclam"}));

  EXPECT_EQ(call(server, "press_keys", JSON::object({{"keys", JSON::array({"ctrl+a"})}})),
            "Pressed ctrl+a in wev");
  ASSERT_TRUE(eventually(5, [&] { return pressedSyms().size() >= 7; })) << wevText();
  EXPECT_EQ(pressedSyms().back(), "a");
  // Control's bit (4 in our keymap, as in every XKB keymap) was down when the a went down.
  EXPECT_NE(wevText().find("depressed: 00000004"), std::string::npos) << wevText();

  for (const auto& [clicks, pressesAfter] : {std::pair{1, 1u}, std::pair{2, 3u}}) {
    call(server, "click_mouse", JSON::object({{"count", clicks}, {"x", 50}, {"y", 50}}));
    EXPECT_TRUE(eventually(5, [&] { return count("button: 272 (left), state: 0") >= pressesAfter; }))
        << clicks << " clicks\n" << wevText();
    EXPECT_EQ(count("button: 272 (left), state: 1"), pressesAfter);
  }

  // One wheel click per 10 pixels: 30 up is three clicks up (negative on Wayland's axis), 20
  // left two clicks left.
  call(server, "scroll_mouse", JSON::object({{"dy", 30}, {"dx", -20}, {"steps", 2}}));
  // wev labels the discrete steps "axis_stop".
  ASSERT_TRUE(eventually(5, [&] { return count("discrete:") >= 5; })) << wevText();
  const std::string text = wevText();
  int vertical = 0, horizontal = 0;
  static const std::regex discrete(R"(axis: (\d) \(\w+\), discrete: (-?\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), discrete); it != std::sregex_iterator(); ++it) {
    ((*it)[1] == "0" ? vertical : horizontal) += std::stoi((*it)[2]);
  }
  EXPECT_EQ(vertical, -3);
  EXPECT_EQ(horizontal, -2);

  // Nothing stays down: every key and button pressed was released.
  const auto keys = keyEvents();
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const KeyEvent& e) { return e.pressed; }) * 2,
            static_cast<std::ptrdiff_t>(keys.size()));
  EXPECT_EQ(count("button: 272 (left), state: 1"), count("button: 272 (left), state: 0"));
}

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

TEST_F(WaylandSession, SelectingAWindowMovesSwaysFocus) {
  startWev();
  startPainter("Canvas", "336699", 300, 200);
  ASSERT_TRUE(eventually(5, [&] { return focusedName() == "Canvas"; }));
  Subprocess server({binaryPath()}, serverEnv());
  for (const std::string title : {"wev", "Canvas"}) {
    const auto selected =
        readJSON(call(server, "select_window", JSON::object({{"window_id", windowId(server, title)}})));
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected->find("focus_confirmed"), JSON(true)) << title;
    EXPECT_EQ(focusedName(), title);
  }
}

// A capture is the window's size at the output's scale (a scale-2 output doubles the pixels, as
// on a Retina Mac) and shows the terminal's background away from its text and cursor.
TEST_F(WaylandSession, ACaptureShowsTheWindowsColourAtItsSizeAndScale) {
  const struct {
    int scale;
    const char* title;
    int width, height;  // points
  } CASES[] = {{1, "Canvas", 390, 300}, {2, "Retina", 300, 200}};
  for (const auto& c : CASES) {
    ASSERT_TRUE(sway.swaymsg({"output HEADLESS-1 scale " + std::to_string(c.scale)}));
    startPainter(c.title, "336699", c.width, c.height);
    Subprocess server({binaryPath()}, serverEnv());
    call(server, "select_window", JSON::object({{"window_id", windowId(server, c.title)}}));
    server.write(request(nextId++, "capture_window", JSON::object()));
    const auto response = readJSON(server.readLine().value_or(""));
    ASSERT_TRUE(response);
    const JSON* content = response->find("result")->find("content");
    ASSERT_TRUE(content && content->asArray().size() == 2) << *writeJSON(*response);
    const std::string said = content->asArray()[0].find("text")->asString();
    EXPECT_NE(said.find("Capture scale is " + std::to_string(c.scale) + " pixels per window point"),
              std::string::npos)
        << said;
    const auto png = text::base64Decode(content->asArray()[1].find("data")->asString());
    ASSERT_TRUE(png);
    const auto image = decodePng(*png);
    ASSERT_TRUE(image);
    const auto width = static_cast<std::uint32_t>(c.width * c.scale);
    const auto height = static_cast<std::uint32_t>(c.height * c.scale);
    EXPECT_EQ(image->width, width) << c.title;
    EXPECT_EQ(image->height, height) << c.title;
    for (const auto& [x, y] : {std::pair{width * 2 / 3, height * 5 / 6}, std::pair{width - 5, height - 5}}) {
      EXPECT_EQ(image->at(x, y), (sim::Rgb{0x33, 0x66, 0x99})) << c.title << " at " << x << "," << y;
    }
  }
}

TEST_F(WaylandSession, AWindowThatClosedAfterTheListingIsSaidToHaveClosed) {
  const pid_t doomed = startPainter("Short Lived", "00ff00", 200, 100);
  Subprocess server({binaryPath()}, serverEnv());
  const std::string id = windowId(server, "Short Lived");
  ASSERT_FALSE(id.empty());
  sway.kill(doomed);
  ASSERT_TRUE(eventually(5, [&] { return !shown("Short Lived"); }));
  const std::string text =
      call(server, "select_window", JSON::object({{"window_id", id}}), /*expectError=*/true);
  EXPECT_NE(text.find("has closed since it was listed"), std::string::npos) << text;
}

// Without sway's IPC nothing says which process a window is or where it lies: a window is taken
// to be the one process of the user named like its app id, and the tools that need its place
// say why they cannot work. The server runs as sway's user here, as it would in that session,
// from a copy its user may run.
TEST_F(WaylandSession, WithoutTheCompositorsIpcWindowsAreTypedIntoAndThePointerSaysWhyNot) {
  const pid_t pid = startPainter("Notes", "ffffff", 300, 200);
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
  Subprocess server(argv, env);
  const auto selected = readJSON(call(server, "select_window", JSON::object({{"app", "foot"}})));
  ASSERT_TRUE(selected);
  EXPECT_EQ(*selected->find("pid"), JSON(pid));
  EXPECT_EQ(*selected->find("focus_confirmed"), JSON(true));
  EXPECT_EQ(call(server, "type_text", JSON::object({{"text", "hello"}})), "Typed 5 characters in foot");
  for (const char* tool : {"click_mouse", "capture_window"}) {
    EXPECT_EQ(call(server, tool, JSON::object(), /*expectError=*/true),
              "This compositor does not tell where its windows are (this server reads window "
              "places from sway's or Hyprland's IPC, and neither runs here), so the pointer tools "
              "and capture_window cannot work; list_windows, select_window and the keyboard tools "
              "can.")
        << tool;
  }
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

TEST_F(WaylandSession, ACompositorThatDiesLeavesToolsFailingClearlyAndTheServerSpeaking) {
  startWev();
  Subprocess server({binaryPath()}, serverEnv());
  ASSERT_FALSE(windowId(server, "wev").empty());
  sway.killCompositor();
  const std::string text = call(server, "list_windows", JSON::object(), /*expectError=*/true);
  EXPECT_NE(text.find("the Wayland compositor at WAYLAND_DISPLAY=" + sway.waylandDisplay()),
            std::string::npos)
      << text;
  server.write(R"({"jsonrpc":"2.0","id":99,"method":"ping"})" "\n");
  EXPECT_EQ(server.readLine().value_or(""), R"({"id":99,"jsonrpc":"2.0","result":{}})");
}

}  // namespace
}  // namespace corvane::testing
