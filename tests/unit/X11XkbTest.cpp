// Finding keys in an XKB layout: the key and level shifts that type a character in the group in
// use, and the key an application reads as a shortcut's letter.

#include "platform/x11/X11Xkb.hpp"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace corvane::x11 {
namespace {

enum Type { ONE_LEVEL, TWO_LEVEL, FOUR_LEVEL, ALPHABETIC };

// A small two-group layout: German-like letters and AltGr in the first group, Russian letters in
// the second, a keypad key, and the shift keys.
XkbLayout twoGroupLayout() {
  XkbLayout layout;
  layout.types = {
      {0, {}},
      {ShiftMask, {{ShiftMask, 1}}},
      {ShiftMask | Mod5Mask, {{ShiftMask, 1}, {Mod5Mask, 2}, {ShiftMask | Mod5Mask, 3}}},
      {ShiftMask | LockMask, {{ShiftMask, 1}, {LockMask, 1}}},
  };
  const auto key = [&](KeyCode code, const char* name, std::vector<int> types,
                       std::vector<std::vector<KeySym>> syms, unsigned modmap = 0) {
    layout.keys.push_back({code, name, std::move(types), std::move(syms), GroupRange::wrap, 0, modmap});
  };
  key(24, "AD01", {FOUR_LEVEL, TWO_LEVEL}, {{XK_q, XK_Q, XK_at, XK_Greek_OMEGA}, {XK_Cyrillic_shorti, XK_Cyrillic_SHORTI}});
  key(29, "AD06", {ALPHABETIC, TWO_LEVEL}, {{XK_z, XK_Z}, {XK_Cyrillic_en, XK_Cyrillic_EN}});
  key(52, "AB01", {ALPHABETIC, TWO_LEVEL}, {{XK_y, XK_Y}, {XK_Cyrillic_ya, XK_Cyrillic_YA}});
  key(53, "AB02", {TWO_LEVEL}, {{XK_Cyrillic_che, XK_Cyrillic_CHE}});
  key(87, "KP1", {TWO_LEVEL}, {{XK_KP_End, XK_KP_1}});
  key(50, "LFSH", {ONE_LEVEL}, {{XK_Shift_L}}, ShiftMask);
  key(92, "LVL3", {ONE_LEVEL}, {{XK_ISO_Level3_Shift}}, Mod5Mask);
  layout.levelShifts = {{ShiftMask, 50}, {Mod5Mask, 92}};
  return layout;
}

struct CharacterCase {
  const char* name;
  KeySym keysym;
  XkbState state;
  std::optional<std::pair<KeyCode, unsigned>> stroke;  // key and modifiers to hold
};

TEST(X11Xkb, ACharacterIsTypedOnItsKeyInTheGroupInUseWithTheShiftsOfItsLevel) {
  const XkbLayout layout = twoGroupLayout();
  const CharacterCase cases[] = {
      {"a level-3 character takes AltGr", XK_at, {0, 0}, std::pair<KeyCode, unsigned>{24, Mod5Mask}},
      {"the fourth level takes Shift and AltGr", XK_Greek_OMEGA, {0, 0},
       std::pair<KeyCode, unsigned>{24, ShiftMask | Mod5Mask}},
      {"a Unicode keysym matches the layout's own", 0x100044f, {1, 0}, std::pair<KeyCode, unsigned>{52, 0}},
      {"not in the group in use", 0x100044f, {0, 0}, std::nullopt},
      {"a Latin letter while the Russian group is in use", XK_y, {1, 0}, std::nullopt},
      {"a group beyond the keys' wraps round", XK_y, {2, 0}, std::pair<KeyCode, unsigned>{52, 0}},
      {"Caps Lock gives the capital unshifted", XK_Y, {0, LockMask}, std::pair<KeyCode, unsigned>{52, 0}},
      {"and the small letter with Shift", XK_y, {0, LockMask}, std::pair<KeyCode, unsigned>{52, ShiftMask}},
      {"never on the keypad, where terminals send sequences", XK_1, {0, 0}, std::nullopt},
      {"never on a shift key", XK_Shift_L, {0, 0}, std::nullopt},
  };
  for (const CharacterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto stroke = strokeFor(layout, c.keysym, c.state);
    ASSERT_EQ(stroke.has_value(), c.stroke.has_value());
    if (!stroke) continue;
    EXPECT_EQ(stroke->code, c.stroke->first);
    EXPECT_EQ(stroke->mods, c.stroke->second);
  }
}

TEST(X11Xkb, AShortcutsLetterIsTheKeyApplicationsReadAsIt) {
  const XkbLayout layout = twoGroupLayout();
  const struct {
    const char* name;
    KeySym keysym;
    int group;
    std::optional<KeyCode> key;
  } cases[] = {
      {"the letter's key in the group in use, not its US place", XK_z, 0, 29},
      {"the Latin group's key while another group is in use", XK_z, 1, 29},
      {"the US place on a layout without the letter", XK_x, 0, 53},
      {"nothing for a key that is nowhere", XK_F13, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shortcutKeyFor(layout, c.keysym, c.group), c.key);
  }
}

TEST(X11Xkb, TheUsShiftedCharacterOfAKey) {
  EXPECT_EQ(usShifted(XK_2), std::optional<KeySym>(XK_at));
  EXPECT_EQ(usShifted(XK_a), std::optional<KeySym>(XK_A));
  EXPECT_EQ(usShifted(XK_grave), std::optional<KeySym>(XK_asciitilde));
  EXPECT_EQ(usShifted(XK_Return), std::nullopt);
  EXPECT_EQ(usShifted(XK_space), std::nullopt);
}

}  // namespace
}  // namespace corvane::x11
