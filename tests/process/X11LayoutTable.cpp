// Typing on X11 keyboard layouts other than US: the text arrives exactly as asked, chords press
// the keys applications read as their letters, and the keymap is as before afterwards. Each
// layout is set after the server has started (and typed), so it has to follow the change.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "ChildProcess.hpp"
#include "Eventually.hpp"
#include "SimSession.hpp"
#include "XvfbSession.hpp"

namespace corvane::testing {
namespace {

struct LayoutCase {
  const char* name;
  std::vector<std::string> setxkbmap;  // the layout's arguments
  int group;                           // the group locked before typing
  KeyCode z, t, x;                     // the keys the chords' letters must press
};

// ASCII punctuation and digits, Latin letters that trade places (y and z on German keys),
// accented and Cyrillic letters: some on each layout's keys, some beyond them.
const std::string MIXED = "yzYZ09!@#$%^&*()-_=+[]{};:'\",.<>/?\\|`~ éäßЖя";

// X key codes (evdev): US z is 52, t 28, x 53; German z sits where US y is (29), French z where
// US has w (25), Dvorak's z, t and x where US has / (61), k (45) and b (56).
const LayoutCase LAYOUTS[] = {
    {"us", {"-layout", "us"}, 0, 52, 28, 53},
    {"de", {"-layout", "de"}, 0, 29, 28, 53},
    {"fr", {"-layout", "fr"}, 0, 25, 28, 53},
    {"ru", {"-layout", "ru"}, 0, 52, 28, 53},
    {"us dvorak", {"-layout", "us", "-variant", "dvorak"}, 0, 61, 45, 56},
    {"us,ru in Russian", {"-layout", "us,ru"}, 1, 52, 28, 53},
};

void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.name; }

// One key press as the logging window saw it: the state and what XKB made of the key.
struct Press {
  unsigned state = 0;
  std::string text;
  unsigned keycode = 0;
};

std::vector<Press> pressesIn(const std::string& log) {
  std::vector<Press> presses;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind, keysym, state, typed;
    unsigned keycode = 0;
    if (!(fields >> kind >> keysym >> state >> typed >> keycode) || kind != "key") continue;
    char utf8[16] = {};
    xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(std::stoul(typed, nullptr, 16)), utf8, sizeof utf8);
    presses.push_back({static_cast<unsigned>(std::stoul(state, nullptr, 16)), utf8, keycode});
  }
  return presses;
}

// The characters typed from the `from`th press on; modifier keys type none.
std::string typedFrom(const std::string& log, std::size_t from) {
  const auto presses = pressesIn(log);
  std::string text;
  for (std::size_t i = from; i < presses.size(); ++i) text += presses[i].text;
  return text;
}

class X11Layouts : public SimSession, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  void SetUp() override {
    if (!desktop.installed()) GTEST_SKIP() << desktop.problem();
    ASSERT_TRUE(desktop.available()) << desktop.problem();
    if (findProgram("setxkbmap").empty()) GTEST_SKIP() << "setxkbmap is not installed";
    display = XOpenDisplay(desktop.display().c_str());
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
    fs::remove(log);
    fs::remove(ready);
  }

  void setLayout(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"setxkbmap"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid = desktop.spawn(argv);
    ASSERT_EQ(desktop.wait(pid, 10), 0) << "setxkbmap failed";
  }

  std::vector<KeySym> keymap() {
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    std::vector<KeySym> map(syms, syms + std::size_t(maxCode - minCode + 1) * perCode);
    XFree(syms);
    return map;
  }

  XvfbSession desktop;
  Display* display = nullptr;
  std::string log = fs::temp_directory_path() / ("cvmcp-x11-layout-log-" + std::to_string(getpid()));
  std::string ready = fs::temp_directory_path() / ("cvmcp-x11-layout-ready-" + std::to_string(getpid()));
};

TEST_P(X11Layouts, TextArrivesExactlyAndChordsPressTheLettersKeys) {
  const LayoutCase& layout = GetParam();
  desktop.spawn({xClientPath(), "--class", "Scratch Pad", "--log", log, "--ready", ready, "--window",
                 "Notes", "100", "120", "400", "300", "ffffff", "ffffff"});
  ASSERT_TRUE(eventually(10, [&] { return fs::exists(ready); }));
  Subprocess server({binaryPath()}, x11ServerEnv(desktop.display()));
  call(server, "select_window", JSON::object({{"app", "Scratch Pad"}}));
  // The server reads the layout before it changes.
  call(server, "type_text", JSON::object({{"text", "a"}}));
  ASSERT_TRUE(eventually(5, [&] { return typedFrom(log, 0) == "a"; }));

  setLayout(layout.setxkbmap);
  if (layout.group != 0) {
    XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(layout.group));
    XSync(display, False);
  }
  const std::vector<KeySym> before = keymap();
  std::size_t from = pressesIn(log).size();
  EXPECT_EQ(call(server, "type_text", JSON::object({{"text", MIXED}})).substr(0, 22), "Typed 44 characters in");
  eventually(10, [&] { return typedFrom(log, from).size() >= MIXED.size(); });
  EXPECT_EQ(typedFrom(log, from), MIXED);

  from = pressesIn(log).size();
  call(server, "press_keys", JSON::object({{"keys", JSON::array({"ctrl+z", "ctrl+shift+t", "alt+x"})}}));
  std::vector<Press> chords;
  eventually(5, [&] {
    chords.clear();
    const auto presses = pressesIn(log);
    for (std::size_t i = from; i < presses.size(); ++i) {
      if (!presses[i].text.empty()) chords.push_back(presses[i]);
    }
    return chords.size() >= 3;
  });
  ASSERT_EQ(chords.size(), 3u);
  EXPECT_EQ(chords[0].keycode, layout.z);
  EXPECT_EQ(chords[0].state & 0xff, unsigned(ControlMask));
  EXPECT_EQ(chords[1].keycode, layout.t);
  EXPECT_EQ(chords[1].state & 0xff, unsigned(ControlMask | ShiftMask));
  EXPECT_EQ(chords[2].keycode, layout.x);
  EXPECT_EQ(chords[2].state & 0xff, unsigned(Mod1Mask));

  EXPECT_EQ(server.wait().status, 0);
  EXPECT_TRUE(keymap() == before) << "the keymap was left changed";
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  EXPECT_EQ(state.group, layout.group) << "the group was left changed";
}

INSTANTIATE_TEST_SUITE_P(Layouts, X11Layouts, ::testing::ValuesIn(LAYOUTS),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace corvane::testing
