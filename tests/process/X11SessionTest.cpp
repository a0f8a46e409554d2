// The server against a real X desktop, in what is X's own: a private Xvfb with openbox and X
// clients of the test's own, which log the key and button events they receive. What every
// desktop shares is in the desktop tables (DesktopEndToEndTable.cpp, DesktopFaultTable.cpp).

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/types.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "../unit/PngPixels.hpp"
#include "SimSession.hpp"
#include "XvfbSession.hpp"
#include "text/Base64.hpp"
#include "text/Scalars.hpp"

namespace corvane::testing {
namespace {

class X11Session : public SimSession {
 protected:
  void SetUp() override {
    if (!desktop.installed()) GTEST_SKIP() << desktop.problem();
    ASSERT_TRUE(desktop.available()) << desktop.problem();
  }
  void TearDown() override {
    fs::remove(log);
    fs::remove(ready);
  }

  Env x11Env(const std::string& display) { return x11ServerEnv(display); }

  // Starts a client with one window and waits until it is mapped; its pid.
  pid_t startClient(const std::string& className, const std::string& title, const std::string& left,
                    const std::string& right, std::vector<std::string> extra = {},
                    std::vector<std::string> geometry = {"100", "120", "400", "300"}) {
    fs::remove(ready);
    std::vector<std::string> argv{xClientPath(), "--class", className, "--log", log, "--ready",
                                  ready, "--window", title};
    argv.insert(argv.end(), geometry.begin(), geometry.end());
    argv.insert(argv.end(), {left, right});
    argv.insert(argv.end(), extra.begin(), extra.end());
    const pid_t pid = desktop.spawn(argv);
    EXPECT_TRUE(eventually(10, [&] { return fs::exists(ready); })) << "no window for " << title;
    return pid;
  }

  std::vector<std::string> logLines(std::string_view prefix) {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
  }

  // Waits until the client has logged `count` lines starting with `prefix`.
  bool logged(std::string_view prefix, size_t count) {
    return eventually(5, [&] { return logLines(prefix).size() >= count; });
  }

  std::string windowId(Subprocess& server, const std::string& title) {
    const auto windows = readJSON(call(server, "list_windows"));
    if (!windows) return "";
    for (const JSON& w : windows->asArray()) {
      if (w.find("title")->asString() == title) return w.find("id")->asString();
    }
    return "";
  }

  XvfbSession desktop;
  std::string log = fs::temp_directory_path() / ("cvmcp-x11-log-" + std::to_string(getpid()));
  std::string ready = fs::temp_directory_path() / ("cvmcp-x11-ready-" + std::to_string(getpid()));
};

// Typing, clicking, scrolling and the rest on X11 are cases of the desktop tables
// (DesktopEndToEndTable.cpp, DesktopFaultTable.cpp); what is X's own stays here.

// The characters the client's key presses typed, as XKB makes them of each key (the fourth field
// of its log), in order.
std::vector<std::string> typedCharacters(const std::string& log) {
  std::vector<std::string> typed;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind, keysym, state, xkbKeysym;
    if (!(fields >> kind >> keysym >> state >> xkbKeysym) || kind != "key") continue;
    char utf8[16] = {};
    xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(std::stoul(xkbKeysym, nullptr, 16)), utf8, sizeof utf8);
    if (utf8[0]) typed.emplace_back(utf8);
  }
  return typed;
}

// Two servers on one display lend key codes to characters beyond the keymap at the same time:
// neither takes a code the other holds, so every character arrives as itself.
TEST_F(X11Session, TwoServersTypingBeyondTheKeymapAtOnceNeverShareACode) {
  startClient("Scratch Pad", "Notes", "ffffff", "ffffff");
  Display* d = XOpenDisplay(desktop.display().c_str());
  ASSERT_NE(d, nullptr);
  const auto keymap = [d] {
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    std::vector<KeySym> map(syms, syms + std::size_t(maxCode - minCode + 1) * perCode);
    XFree(syms);
    return map;
  };
  const std::vector<KeySym> before = keymap();

  // More distinct characters each than one server lends codes at a time.
  std::string cyrillic, greek;
  for (int i = 0; i < 9; ++i) {
    cyrillic += "абвгдежзий";
    greek += "αβγδεζηθικ";
  }
  Subprocess first({binaryPath()}, x11Env(desktop.display()));
  Subprocess second({binaryPath()}, x11Env(desktop.display()));
  call(first, "select_window", JSON::object({{"app", "Scratch Pad"}}));
  call(second, "select_window", JSON::object({{"app", "Scratch Pad"}}));
  first.write(request(nextId++, "type_text", JSON::object({{"text", cyrillic}})));
  second.write(request(nextId++, "type_text", JSON::object({{"text", greek}})));
  for (Subprocess* server : {&first, &second}) {
    const auto response = readJSON(server->readLine(std::chrono::seconds(30)).value_or(""));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->find("result")->find("content")->asArray().at(0).find("text")->asString(),
              "Typed 90 characters in Scratch Pad (90 sent as Unicode text events)");
  }
  eventually(10, [&] { return typedCharacters(log).size() >= 180; });

  const auto countOf = [](const std::vector<std::string>& characters) {
    std::map<std::string, int> counts;
    for (const std::string& c : characters) ++counts[c];
    return counts;
  };
  std::vector<std::string> sent = text::scalarsOf(cyrillic + greek);
  EXPECT_EQ(countOf(typedCharacters(log)), countOf(sent));

  EXPECT_EQ(first.wait().status, 0);
  EXPECT_EQ(second.wait().status, 0);
  EXPECT_TRUE(keymap() == before) << "the keymap was left changed";
  XCloseDisplay(d);
}

TEST_F(X11Session, CharactersBeyondTheKeymapAreCountedInTheAnswer) {
  startClient("Scratch Pad", "Notes", "ffffff", "ffffff");
  Subprocess server({binaryPath()}, x11Env(desktop.display()));
  call(server, "select_window", JSON::object({{"window_id", windowId(server, "Notes")}}));
  EXPECT_EQ(call(server, "type_text", JSON::object({{"text", "Hi é€!"}, {"per_key_delay_ms", 0}})),
            "Typed 6 characters in Scratch Pad (2 sent as Unicode text events)");
}

// A hold turns the X server's own repeat off, which would type "aaaa..." and, once another
// window has the focus, type it there until the hold noticed; the user gets it back after.
TEST_F(X11Session, TheServersKeyRepeatIsGivenBackAfterAHold) {
  startClient("Scratch Pad", "Notes", "ffffff", "ffffff");
  Subprocess server({binaryPath()}, x11Env(desktop.display()));
  call(server, "select_window", JSON::object({{"window_id", windowId(server, "Notes")}}));
  EXPECT_EQ(call(server, "hold_key", JSON::object({{"key", "a"}, {"duration_ms", 1500}})),
            "Held a for 1500 ms in Scratch Pad");
  ASSERT_TRUE(logged("key 61 ", 1));
  call(server, "press_keys", JSON::object({{"keys", "b"}}));
  ASSERT_TRUE(logged("key 62 ", 1));
  EXPECT_EQ(logLines("key 61 ").size(), 1u);
  // The key repeats again for the user once the hold is over, read by the test's own connection.
  Display* d = XOpenDisplay(desktop.display().c_str());
  ASSERT_NE(d, nullptr);
  XKeyboardState state{};
  XGetKeyboardControl(d, &state);
  const KeyCode a = XKeysymToKeycode(d, XK_a);
  XCloseDisplay(d);
  EXPECT_TRUE(state.auto_repeats[a / 8] & (1 << (a % 8))) << "repeat was not given back";
}

TEST_F(X11Session, ACaptureShowsTheWindowsColoursAtItsSize) {
  startClient("Painter", "Canvas", "ff0000", "0000ff");
  Subprocess server({binaryPath()}, x11Env(desktop.display()));
  const std::string id = windowId(server, "Canvas");
  ASSERT_FALSE(id.empty());
  call(server, "select_window", JSON::object({{"window_id", id}}));

  const auto capture = captureWindow(server);
  ASSERT_TRUE(capture);
  const RgbaImage* image = &capture->image;
  EXPECT_EQ(image->width, 400u);
  EXPECT_EQ(image->height, 300u);
  EXPECT_EQ(image->at(10, 150), (sim::Rgb{0xff, 0, 0}));
  EXPECT_EQ(image->at(390, 150), (sim::Rgb{0, 0, 0xff}));
}

TEST_F(X11Session, ACaptureOfAWindowPartlyOffTheScreenReportsWhatItShows) {
  // Red left half, blue right half from window x 100; only x 99 on shows, from y 40 down.
  startClient("Painter", "Canvas", "ff0000", "0000ff", {}, {"-99", "-40", "200", "200"});
  Subprocess server({binaryPath()}, x11Env(desktop.display()));
  call(server, "select_window", JSON::object({{"app", "Painter"}}));
  const auto capture = captureWindow(server);
  ASSERT_TRUE(capture);
  EXPECT_TRUE(capture->text.starts_with(
      "Captured 101x160 points at (99, 40) in Painter, as a 101x160 PNG. Capture scale is 1 "
      "pixels per window point: divide image pixels by it to get window points, and add (99, 40) "
      "to reach window coordinates."))
      << capture->text;
  const RgbaImage* image = &capture->image;
  EXPECT_EQ(image->width, 101u);
  EXPECT_EQ(image->height, 160u);
  // Pixel 0 is window x 99, the last of the red half; pixel 1 is x 100, the first of the blue.
  EXPECT_EQ(image->at(0, 80), (sim::Rgb{0xff, 0, 0}));
  EXPECT_EQ(image->at(1, 80), (sim::Rgb{0, 0, 0xff}));
}

TEST_F(X11Session, WithoutXTestCheckAccessNamesTheExtensionNotSystemSettings) {
  XvfbSession bare(false, {"-extension", "XTEST"});
  ASSERT_TRUE(bare.available()) << bare.problem();
  Subprocess server({binaryPath()}, x11Env(bare.display()));
  const auto report = readJSON(call(server, "check_access"));
  ASSERT_TRUE(report);
  EXPECT_EQ(*report->find("trusted"), JSON(false));
  EXPECT_NE(report->find("problem")->asString().find("lacks the XTEST extension"),
            std::string::npos);
  EXPECT_EQ(writeJSON(*report)->find("System Settings"), std::string::npos) << *writeJSON(*report);
  const std::string typed = call(server, "type_text", JSON::object({{"text", "a"}}), true);
  EXPECT_NE(typed.find("XTEST"), std::string::npos) << typed;
}

TEST_F(X11Session, ADisplayWithNothingBehindItIsNamedInTheToolsAnswer) {
  // A display number with no server behind it: no socket and no lock file.
  int unused = 900;
  while (unused < 999 && (fs::exists("/tmp/.X11-unix/X" + std::to_string(unused)) ||
                          fs::exists("/tmp/.X" + std::to_string(unused) + "-lock"))) {
    ++unused;
  }
  Subprocess server({binaryPath()}, x11Env(":" + std::to_string(unused)));
  const std::string text = call(server, "list_windows", JSON::object(), /*expectError=*/true);
  EXPECT_NE(text.find("the x11 backend that CORVANE_MCP_PLATFORM asks for cannot start (the X "
                      "server at DISPLAY="),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace corvane::testing
