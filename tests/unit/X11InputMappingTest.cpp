// How the engine's input values become X's: keysyms, buttons and wheel clicks.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/x11/X11Events.hpp"
#include "platform/x11/X11Keymap.hpp"

namespace corvane::x11 {
namespace {

TEST(X11InputMapping, MacKeyCodesBecomeTheKeysymsOfTheirPlace) {
  const std::pair<std::uint16_t, KeySym> cases[] = {
      {0, XK_a},         {18, XK_1},        {36, XK_Return}, {51, XK_BackSpace},
      {117, XK_Delete},  {123, XK_Left},    {122, XK_F1},    {55, XK_Super_L},
      {58, XK_Alt_L},    {59, XK_Control_L}, {56, XK_Shift_L}, {50, XK_grave},
  };
  for (const auto& [code, keysym] : cases) EXPECT_EQ(keysymOfMacKey(code), keysym) << code;
  EXPECT_FALSE(keysymOfMacKey(63).has_value()) << "fn has no X key";
  EXPECT_FALSE(keysymOfMacKey(999).has_value());
}

TEST(X11InputMapping, CharactersBecomeLatin1OrUnicodeKeysyms) {
  const std::pair<char32_t, KeySym> cases[] = {
      {U'a', XK_a}, {U'~', XK_asciitilde}, {U'é', XK_eacute}, {U'\n', XK_Return},
      {U'\t', XK_Tab}, {U'€', 0x10020ac}, {U'😀', 0x101f600}, {0x85, 0x1000085},
  };
  for (const auto& [cp, keysym] : cases) EXPECT_EQ(keysymOfCodePoint(cp), keysym) << unsigned(cp);
}

TEST(X11InputMapping, ButtonsSkipTheWheelButtons) {
  EXPECT_EQ(xButtonOf(0), 1u);
  EXPECT_EQ(xButtonOf(1), 3u);
  EXPECT_EQ(xButtonOf(2), 2u);
  EXPECT_EQ(xButtonOf(3), 8u);
  EXPECT_EQ(xButtonOf(4), 9u);
}

TEST(X11InputMapping, AMoveIsRelativeWhenItsDeltasDoNotLeadToItsLocation) {
  const auto move = [](Point at, std::optional<std::int64_t> dx, std::optional<std::int64_t> dy) {
    Event e = Event::mouse(EventType::mouseMoved, at, 0);
    e.deltaX = dx;
    e.deltaY = dy;
    return e;
  };
  struct Case {
    const char* label;
    Event event;
    std::optional<Point> last;
    bool relative;
  };
  const Case cases[] = {
      {"first absolute move, no deltas", move({10, 10}, {}, {}), {}, false},
      {"absolute move from the last place", move({13, 8}, 3, -2), Point{10, 10}, false},
      {"nudge at the window's centre", move({50, 50}, 3, -2), Point{50, 50}, true},
      {"nudge after an earlier nudge", move({50, 50}, 1, 0), Point{50, 50}, true},
      {"nudge before anything was posted", move({50, 50}, 4, 4), {}, true},
      {"zero deltas", move({60, 60}, 0, 0), Point{50, 50}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isRelativeMove(c.event, c.last), c.relative) << c.label;
}

TEST(X11InputMapping, WheelPixelsBecomeClicksWithTheRemainderCarried) {
  struct Step {
    std::int32_t wheel1, wheel2;
    std::int32_t vertical, horizontal;
  };
  const Step steps[] = {
      {25, 0, 2, 0},    // 5 left over
      {4, -9, 0, 0},    // 9 up and 9 left carried
      {1, -1, 1, -1},   // both complete a click
      {-10, 30, -1, 3}, // down and right
      {-7, 0, 0, 0},
      {7, 0, 0, 0},     // back to nothing carried
  };
  WheelCarry carry;
  for (const Step& s : steps) {
    const WheelClicks clicks = carry.add(s.wheel1, s.wheel2);
    EXPECT_EQ(clicks.vertical, s.vertical) << s.wheel1;
    EXPECT_EQ(clicks.horizontal, s.horizontal) << s.wheel2;
  }
}

}  // namespace
}  // namespace corvane::x11
