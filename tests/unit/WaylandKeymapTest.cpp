// The Wayland backend's keymap, read back the way a compositor reads it: compiled by
// libxkbcommon, keys pressed on an xkb_state.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ScratchHome.hpp"
#include "keys/KeyTables.hpp"
#include "platform/Events.hpp"
#include "platform/keysyms/MacKeysyms.hpp"
#include "platform/wayland/WaylandKeymap.hpp"

namespace corvane::testing {
namespace {

using wayland::KeyStroke;
using wayland::WaylandKeymap;

struct XkbFree {
  void operator()(xkb_context* p) const { xkb_context_unref(p); }
  void operator()(xkb_keymap* p) const { xkb_keymap_unref(p); }
  void operator()(xkb_state* p) const { xkb_state_unref(p); }
};
using Context = std::unique_ptr<xkb_context, XkbFree>;
using Keymap = std::unique_ptr<xkb_keymap, XkbFree>;
using State = std::unique_ptr<xkb_state, XkbFree>;

Context newContext(xkb_context_flags flags = XKB_CONTEXT_NO_DEFAULT_INCLUDES) {
  return Context(xkb_context_new(flags));
}

Keymap compile(xkb_context* context, const std::string& text) {
  return Keymap(xkb_keymap_new_from_string(context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                           XKB_KEYMAP_COMPILE_NO_FLAGS));
}

// The compositor's view of one uploaded keymap.
class Compiled {
 public:
  explicit Compiled(const WaylandKeymap& keymap)
      : source_(keymap), context_(newContext()), keymap_(compile(context_.get(), keymap.text())) {}
  bool ok() const { return keymap_ != nullptr; }

  // The keysym a press of `stroke` gives, Shift set through the modifiers request as the
  // backend sets it.
  std::uint32_t keysymOf(KeyStroke stroke) const {
    State state(xkb_state_new(keymap_.get()));
    const std::uint32_t mods = stroke.shifted ? source_.modifierMask(EventFlag::shift) : 0;
    xkb_state_update_mask(state.get(), mods, 0, 0, 0, 0, 0);
    return xkb_state_key_get_one_sym(state.get(), stroke.evdevCode + 8);
  }
  // The keysym the keymap's stroke for `keysym` gives; NoSymbol when it has none.
  std::uint32_t typed(std::uint32_t keysym) const {
    const std::optional<KeyStroke> stroke = source_.strokeFor(keysym);
    return stroke ? keysymOf(*stroke) : XKB_KEY_NoSymbol;
  }
  xkb_keymap* keymap() const { return keymap_.get(); }

 private:
  const WaylandKeymap& source_;
  Context context_;
  Keymap keymap_;
};

std::string nameOf(std::uint32_t keysym) {
  char name[64];
  xkb_keysym_get_name(keysym, name, sizeof name);
  return name;
}

TEST(WaylandKeymap, StartingSetCompilesCleanly) {
  const WaylandKeymap keymap;
  EXPECT_EQ(keymap.error(), "");
  EXPECT_EQ(WaylandKeymap::compileProblems(keymap.text()), "");
  EXPECT_EQ(keymap.generation(), 1u);
  EXPECT_NE(WaylandKeymap::compileProblems("xkb_keymap { xkb_symbols { key <X> [ a ] ; };"), "");
}

// Every engine key gives its keysym unshifted, at the code of its place on a US keyboard.
TEST(WaylandKeymap, EngineKeysGiveTheirKeysymsAtUsPositions) {
  struct Case {
    std::uint16_t macCode;
    std::uint32_t keysym;
    std::uint32_t evdevCode;
  };
  const Case cases[] = {
      {0, XKB_KEY_a, KEY_A},
      {6, XKB_KEY_z, KEY_Z},
      {18, XKB_KEY_1, KEY_1},
      {29, XKB_KEY_0, KEY_0},
      {27, XKB_KEY_minus, KEY_MINUS},
      {44, XKB_KEY_slash, KEY_SLASH},
      {50, XKB_KEY_grave, KEY_GRAVE},
      {39, XKB_KEY_apostrophe, KEY_APOSTROPHE},
      {36, XKB_KEY_Return, KEY_ENTER},
      {76, XKB_KEY_KP_Enter, KEY_KPENTER},
      {49, XKB_KEY_space, KEY_SPACE},
      {117, XKB_KEY_Delete, KEY_DELETE},
      {123, XKB_KEY_Left, KEY_LEFT},
      {126, XKB_KEY_Up, KEY_UP},
      {116, XKB_KEY_Prior, KEY_PAGEUP},
      {122, XKB_KEY_F1, KEY_F1},
      {113, XKB_KEY_F15, KEY_F15},
      {56, XKB_KEY_Shift_L, KEY_LEFTSHIFT},
      {57, XKB_KEY_Caps_Lock, KEY_CAPSLOCK},
      {58, XKB_KEY_Alt_L, KEY_LEFTALT},
      {54, XKB_KEY_Super_R, KEY_RIGHTMETA},
      {62, XKB_KEY_Control_R, KEY_RIGHTCTRL},
  };
  const WaylandKeymap keymap;
  const Compiled compiled(keymap);
  ASSERT_TRUE(compiled.ok()) << keymap.error();
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.keysym));
    EXPECT_EQ(keysymOfMacKey(c.macCode), c.keysym);
    const std::optional<KeyStroke> stroke = keymap.strokeFor(c.keysym);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->evdevCode, c.evdevCode);
    EXPECT_FALSE(stroke->shifted);
    EXPECT_EQ(compiled.keysymOf(*stroke), c.keysym);
  }
  // The rest of the engine's keys, and no two on one code.
  std::set<std::uint32_t> codes;
  for (std::uint16_t macCode = 0; macCode < 128; ++macCode) {
    const std::optional<std::uint32_t> keysym = keysymOfMacKey(macCode);
    if (!keysym) continue;
    SCOPED_TRACE(nameOf(*keysym));
    EXPECT_EQ(compiled.typed(*keysym), *keysym);
    EXPECT_TRUE(codes.insert(keymap.strokeFor(*keysym)->evdevCode).second);
  }
}

// With Shift an engine key types what it types on a US keyboard: the key vocabulary's shifted
// characters and the capitals are the second level of their base character's key.
TEST(WaylandKeymap, ShiftedCharactersAreSecondLevels) {
  std::vector<std::pair<char32_t, char32_t>> pairs{{U'A', U'a'}, {U'Q', U'q'}, {U'Z', U'z'}};
  for (const auto& [shifted, base] : SHIFTED) pairs.emplace_back(shifted[0], base[0]);
  const WaylandKeymap keymap;
  const Compiled compiled(keymap);
  ASSERT_TRUE(compiled.ok()) << keymap.error();
  for (const auto& [shifted, base] : pairs) {
    const std::uint32_t keysym = keysymOfCodePoint(shifted);
    SCOPED_TRACE(nameOf(keysym));
    const std::optional<KeyStroke> stroke = keymap.strokeFor(keysym);
    ASSERT_TRUE(stroke);
    EXPECT_TRUE(stroke->shifted);
    EXPECT_EQ(stroke->evdevCode, keymap.strokeFor(keysymOfCodePoint(base))->evdevCode);
    EXPECT_EQ(compiled.keysymOf(*stroke), keysym);
  }
}

// Characters outside the keymap get keys of their own; what was there keeps working.
TEST(WaylandKeymap, AddedCharactersTypeAlongsideTheRest) {
  const std::uint32_t added[] = {keysymOfCodePoint(U'€'), keysymOfCodePoint(U'😀'),
                                 keysymOfCodePoint(U'é'), XKB_KEY_EuroSign};
  WaylandKeymap keymap;
  for (const std::uint32_t keysym : added) {
    SCOPED_TRACE(nameOf(keysym));
    EXPECT_FALSE(keymap.strokeFor(keysym));
    const std::uint64_t before = keymap.generation();
    const std::optional<KeyStroke> stroke = keymap.add(keysym);
    ASSERT_TRUE(stroke) << keymap.error();
    EXPECT_FALSE(stroke->shifted);
    EXPECT_EQ(keymap.generation(), before + 1);
    EXPECT_EQ(WaylandKeymap::compileProblems(keymap.text()), "");
  }
  const Compiled compiled(keymap);
  ASSERT_TRUE(compiled.ok());
  std::vector<std::uint32_t> typed(std::begin(added), std::end(added));
  typed.insert(typed.end(), {XKB_KEY_a, XKB_KEY_A, XKB_KEY_exclam, XKB_KEY_Return});
  for (const std::uint32_t keysym : typed) {
    EXPECT_EQ(compiled.typed(keysym), keysym) << nameOf(keysym);
  }

  // Present already: the same key, nothing to upload.
  const std::uint64_t generation = keymap.generation();
  EXPECT_EQ(keymap.add(added[0])->evdevCode, keymap.strokeFor(added[0])->evdevCode);
  EXPECT_TRUE(keymap.add(XKB_KEY_A)->shifted);
  EXPECT_EQ(keymap.generation(), generation);
}

// A value that is no keysym is refused and leaves the keymap as it was.
TEST(WaylandKeymap, RefusedKeysymChangesNothing) {
  WaylandKeymap keymap;
  const std::string text = keymap.text();
  for (const std::uint32_t keysym : {std::uint32_t{XKB_KEY_NoSymbol}, std::uint32_t{0x20000000}}) {
    EXPECT_FALSE(keymap.add(keysym));
    EXPECT_NE(keymap.error(), "");
    EXPECT_EQ(keymap.text(), text);
    EXPECT_EQ(keymap.generation(), 1u);
  }
}

// Pressing a modifier key sets its modifier, and the mask for the engine's flag is that
// modifier's mask in the compiled keymap.
TEST(WaylandKeymap, ModifierKeysSetTheModifiersTheFlagsName) {
  struct Case {
    std::uint32_t keysym;
    const char* modifier;
    const char* virtualModifier;  // the name some clients look the modifier up by
    std::uint64_t flag;
  };
  const Case cases[] = {
      {XKB_KEY_Shift_L, XKB_MOD_NAME_SHIFT, nullptr, EventFlag::shift},
      {XKB_KEY_Shift_R, XKB_MOD_NAME_SHIFT, nullptr, EventFlag::shift},
      {XKB_KEY_Control_L, XKB_MOD_NAME_CTRL, nullptr, EventFlag::control},
      {XKB_KEY_Control_R, XKB_MOD_NAME_CTRL, nullptr, EventFlag::control},
      {XKB_KEY_Alt_L, XKB_MOD_NAME_ALT, "Alt", EventFlag::option},
      {XKB_KEY_Alt_R, XKB_MOD_NAME_ALT, "Alt", EventFlag::option},
      {XKB_KEY_Super_L, XKB_MOD_NAME_LOGO, "Super", EventFlag::command},
      {XKB_KEY_Super_R, XKB_MOD_NAME_LOGO, "Super", EventFlag::command},
      {XKB_KEY_Caps_Lock, XKB_MOD_NAME_CAPS, nullptr, EventFlag::capsLock},
  };
  const WaylandKeymap keymap;
  const Compiled compiled(keymap);
  ASSERT_TRUE(compiled.ok());
  std::uint64_t allFlags = 0;
  std::uint32_t allMasks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.keysym));
    const std::optional<KeyStroke> stroke = keymap.strokeFor(c.keysym);
    ASSERT_TRUE(stroke);
    State state(xkb_state_new(compiled.keymap()));
    xkb_state_update_key(state.get(), stroke->evdevCode + 8, XKB_KEY_DOWN);
    EXPECT_EQ(xkb_state_mod_name_is_active(state.get(), c.modifier, XKB_STATE_MODS_EFFECTIVE), 1);
    if (c.virtualModifier) {
      // Named so, the modifier stands for the key's real one.
      const xkb_mod_index_t index = xkb_keymap_mod_get_index(compiled.keymap(), c.virtualModifier);
      ASSERT_NE(index, XKB_MOD_INVALID);
      State byName(xkb_state_new(compiled.keymap()));
      xkb_state_update_mask(byName.get(), 1u << index, 0, 0, 0, 0, 0);
      EXPECT_EQ(xkb_state_mod_name_is_active(byName.get(), c.modifier, XKB_STATE_MODS_EFFECTIVE),
                1);
    }
    EXPECT_EQ(xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_EFFECTIVE),
              keymap.modifierMask(c.flag));
    // Caps Lock stays on after its key is let go, and so does its indicator (an X server
    // wants one: Xwayland crashes on a keymap without indicators replacing another); the
    // others go off.
    xkb_state_update_key(state.get(), stroke->evdevCode + 8, XKB_KEY_UP);
    EXPECT_EQ(xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_EFFECTIVE),
              c.flag == EventFlag::capsLock ? keymap.modifierMask(c.flag) : 0u);
    EXPECT_EQ(xkb_state_led_name_is_active(state.get(), XKB_LED_NAME_CAPS),
              c.flag == EventFlag::capsLock ? 1 : 0);
    allFlags |= c.flag;
    allMasks |= keymap.modifierMask(c.flag);
  }
  EXPECT_EQ(keymap.modifierMask(allFlags | EventFlag::fn), allMasks);
  EXPECT_EQ(keymap.modifierMask(EventFlag::fn), 0u);
}

// The keymap as the compositor passes it on to its clients (Xwayland among them): compiled,
// then written out again. Its key codes must stay within X11's 8 to 255.
void expectX11KeyCodes(const WaylandKeymap& keymap) {
  const Context context = newContext();
  const Keymap compiled = compile(context.get(), keymap.text());
  ASSERT_TRUE(compiled);
  EXPECT_GE(xkb_keymap_min_keycode(compiled.get()), 8u);
  EXPECT_LE(xkb_keymap_max_keycode(compiled.get()), 255u);
  std::unique_ptr<char, decltype(&std::free)> sent(
      xkb_keymap_get_as_string(compiled.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
  ASSERT_TRUE(sent);
  const std::string text(sent.get());
  const size_t at = text.find("maximum = ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LE(std::stoul(text.substr(at + 10)), 255u);
}

// Past the last free code, a new character takes the code of the added key used longest ago
// (re-adding a present character is a use); every other key stays where it was. However many
// characters beyond the starting set are typed, their keys reuse X11's codes rather than grow
// the keymap past 255.
TEST(WaylandKeymap, PastTheLastKeycodeTheKeyUsedLongestAgoGivesUpItsCode) {
  WaylandKeymap keymap;
  std::vector<std::uint32_t> added;
  std::map<std::uint32_t, std::uint32_t> codeOf;  // keysym -> evdev code
  char32_t next = U'一';
  // Fill every free code.
  for (;; ++next) {
    const std::uint32_t keysym = keysymOfCodePoint(next);
    const std::optional<KeyStroke> stroke = keymap.add(keysym);
    ASSERT_TRUE(stroke) << keymap.error();
    EXPECT_GE(stroke->evdevCode + 8, 9u);
    EXPECT_LE(stroke->evdevCode + 8, 255u);
    if (added.size() == 1) expectX11KeyCodes(keymap);
    if (!added.empty() && !keymap.strokeFor(added.front())) {
      // The first addition, used longest ago, gave its code to this one.
      EXPECT_GT(added.size(), 100u);
      EXPECT_EQ(stroke->evdevCode, codeOf[added.front()]);
      EXPECT_EQ(keymap.generation(), added.size() + 2);
      added.erase(added.begin());
      added.push_back(keysym);
      codeOf[keysym] = stroke->evdevCode;
      ++next;
      break;
    }
    added.push_back(keysym);
    codeOf[keysym] = stroke->evdevCode;
    ASSERT_LT(added.size(), 256u) << "never reused a code";
  }
  expectX11KeyCodes(keymap);

  // Typed again, the oldest keeps its code; the next oldest gives its code up instead.
  const std::uint64_t generation = keymap.generation();
  EXPECT_EQ(keymap.add(added[0])->evdevCode, codeOf[added[0]]);
  EXPECT_EQ(keymap.generation(), generation);
  const std::uint32_t newest = keysymOfCodePoint(next);
  ASSERT_TRUE(keymap.add(newest)) << keymap.error();
  EXPECT_FALSE(keymap.strokeFor(added[1])) << nameOf(added[1]);
  EXPECT_EQ(keymap.strokeFor(newest)->evdevCode, codeOf[added[1]]);
  expectX11KeyCodes(keymap);

  // Every other key types what it did, at the code it had.
  const Compiled compiled(keymap);
  ASSERT_TRUE(compiled.ok()) << keymap.error();
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (i == 1) continue;
    EXPECT_EQ(keymap.strokeFor(added[i])->evdevCode, codeOf[added[i]]) << nameOf(added[i]);
    EXPECT_EQ(compiled.typed(added[i]), added[i]) << nameOf(added[i]);
  }
  for (const std::uint32_t k : {newest, std::uint32_t{XKB_KEY_a}, std::uint32_t{XKB_KEY_F12}}) {
    EXPECT_EQ(compiled.typed(k), k) << nameOf(k);
  }
}

// The text names no include, so it compiles where no xkeyboard-config data is installed.
TEST(WaylandKeymap, CompilesWithoutXkbDataFiles) {
  ScratchHome empty(HomeVariable::userHome);
  empty.env().set("XKB_CONFIG_ROOT", empty.root());
  empty.env().set("XKB_CONFIG_EXTRA_PATH", empty.root());
  WaylandKeymap keymap;
  ASSERT_TRUE(keymap.add(keysymOfCodePoint(U'€'))) << keymap.error();

  // A context with the default include paths looks only in the empty folder: the setting is in
  // force. (Asking it for a "us" keymap would show the same, but libxkbcommon 1.5 leaks the
  // rules file's name when it is not found.)
  const Context defaults = newContext(XKB_CONTEXT_NO_FLAGS);
  for (unsigned i = 0; i < xkb_context_num_include_paths(defaults.get()); ++i) {
    EXPECT_TRUE(std::string(xkb_context_include_path_get(defaults.get(), i)).starts_with(empty.root()))
        << xkb_context_include_path_get(defaults.get(), i);
  }
  EXPECT_NE(compile(defaults.get(), keymap.text()), nullptr);
  EXPECT_NE(compile(newContext().get(), keymap.text()), nullptr);
}

}  // namespace
}  // namespace corvane::testing
