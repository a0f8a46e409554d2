#include "platform/wayland/WaylandKeymap.hpp"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "platform/Events.hpp"
#include "platform/keysyms/MacKeysyms.hpp"
#include "platform/wayland/UsKeyPositions.hpp"

namespace corvane::wayland {
namespace {

constexpr std::uint32_t FIRST_KEYCODE = 9;  // 8 is evdev's 0, KEY_RESERVED
constexpr std::uint32_t LAST_KEYCODE = 255;
constexpr std::uint32_t EVDEV_OFFSET = 8;

// The engine's key codes are US key positions: with Shift held they type the US shifted
// character, so those keys carry it on their second level.
constexpr std::pair<std::uint32_t, std::uint32_t> US_SHIFTED[] = {
    {XKB_KEY_grave, XKB_KEY_asciitilde},    {XKB_KEY_1, XKB_KEY_exclam},
    {XKB_KEY_2, XKB_KEY_at},                {XKB_KEY_3, XKB_KEY_numbersign},
    {XKB_KEY_4, XKB_KEY_dollar},            {XKB_KEY_5, XKB_KEY_percent},
    {XKB_KEY_6, XKB_KEY_asciicircum},       {XKB_KEY_7, XKB_KEY_ampersand},
    {XKB_KEY_8, XKB_KEY_asterisk},          {XKB_KEY_9, XKB_KEY_parenleft},
    {XKB_KEY_0, XKB_KEY_parenright},        {XKB_KEY_minus, XKB_KEY_underscore},
    {XKB_KEY_equal, XKB_KEY_plus},          {XKB_KEY_bracketleft, XKB_KEY_braceleft},
    {XKB_KEY_bracketright, XKB_KEY_braceright}, {XKB_KEY_backslash, XKB_KEY_bar},
    {XKB_KEY_semicolon, XKB_KEY_colon},     {XKB_KEY_apostrophe, XKB_KEY_quotedbl},
    {XKB_KEY_comma, XKB_KEY_less},          {XKB_KEY_period, XKB_KEY_greater},
    {XKB_KEY_slash, XKB_KEY_question},
};

struct ModifierKey {
  std::uint32_t keysym;
  const char* modifier;  // the real modifier its modifier_map entry names
};

constexpr ModifierKey MODIFIER_KEYS[] = {
    {XKB_KEY_Shift_L, XKB_MOD_NAME_SHIFT}, {XKB_KEY_Shift_R, XKB_MOD_NAME_SHIFT},
    {XKB_KEY_Caps_Lock, XKB_MOD_NAME_CAPS}, {XKB_KEY_Control_L, XKB_MOD_NAME_CTRL},
    {XKB_KEY_Control_R, XKB_MOD_NAME_CTRL}, {XKB_KEY_Alt_L, XKB_MOD_NAME_ALT},
    {XKB_KEY_Alt_R, XKB_MOD_NAME_ALT},     {XKB_KEY_Super_L, XKB_MOD_NAME_LOGO},
    {XKB_KEY_Super_R, XKB_MOD_NAME_LOGO},
};

// The engine's flags and the real modifiers they stand for (Option is Alt, Command is Super).
constexpr std::pair<std::uint64_t, const char*> MODIFIER_FLAGS[] = {
    {EventFlag::shift, XKB_MOD_NAME_SHIFT}, {EventFlag::control, XKB_MOD_NAME_CTRL},
    {EventFlag::option, XKB_MOD_NAME_ALT},  {EventFlag::command, XKB_MOD_NAME_LOGO},
    {EventFlag::capsLock, XKB_MOD_NAME_CAPS},
};

// Types and compat, inline so that no include reaches for the data files. Caps_Lock locks
// Lock; the other modifier keys set the modifier of their modifier_map entry. The Alt and Super
// virtual modifiers are there for clients that look modifiers up by those names. The Caps Lock
// indicator is there for X servers: Xwayland crashes when a keymap without indicators replaces
// another (a second keyboard of ours, or this one's keymap uploaded again).
constexpr const char* TYPES_AND_COMPAT = R"(xkb_types "corvane" {
  virtual_modifiers Alt, Super;
  type "ONE_LEVEL" { modifiers = none; level_name[Level1] = "Any"; };
  type "TWO_LEVEL" {
    modifiers = Shift; map[Shift] = Level2;
    level_name[Level1] = "Base"; level_name[Level2] = "Shift";
  };
  type "ALPHABETIC" {
    modifiers = Shift + Lock; map[Shift] = Level2; map[Lock] = Level2;
    level_name[Level1] = "Base"; level_name[Level2] = "Caps";
  };
};
xkb_compat "corvane" {
  virtual_modifiers Alt, Super;
  indicator "Caps Lock" { whichModState = Locked; modifiers = Lock; };
  interpret Caps_Lock { action = LockMods(modifiers = Lock); };
  interpret Shift_L { action = SetMods(modifiers = modMapMods, clearLocks); };
  interpret Shift_R { action = SetMods(modifiers = modMapMods, clearLocks); };
  interpret Control_L { action = SetMods(modifiers = modMapMods, clearLocks); };
  interpret Control_R { action = SetMods(modifiers = modMapMods, clearLocks); };
  interpret Alt_L {
    virtualModifier = Alt; action = SetMods(modifiers = modMapMods, clearLocks);
  };
  interpret Alt_R {
    virtualModifier = Alt; action = SetMods(modifiers = modMapMods, clearLocks);
  };
  interpret Super_L {
    virtualModifier = Super; action = SetMods(modifiers = modMapMods, clearLocks);
  };
  interpret Super_R {
    virtualModifier = Super; action = SetMods(modifiers = modMapMods, clearLocks);
  };
};
)";

// The name libxkbcommon reads back as `keysym`; empty for a value that is no keysym.
std::string keysymName(std::uint32_t keysym) {
  char name[64];
  if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name, sizeof name) < 0) return {};
  return name;
}

// Appends libxkbcommon's messages to the string the context's user data points at.
void collectLog(xkb_context* context, xkb_log_level, const char* format, va_list args) {
  auto* sink = static_cast<std::string*>(xkb_context_get_user_data(context));
  if (sink == nullptr) return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  sink->append(line);
}

xkb_context* newContext() {
  // No include paths and no RMLVO from the environment: our text includes nothing.
  xkb_context* context =
      xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                     XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (context != nullptr) {
    xkb_context_set_log_fn(context, collectLog);
    xkb_context_set_log_level(context, XKB_LOG_LEVEL_WARNING);
  }
  return context;
}

// Compiles `text`; its messages go to `problems`. Null when it does not compile.
xkb_keymap* compile(xkb_context* context, const std::string& text, std::string& problems) {
  xkb_context_set_user_data(context, &problems);
  xkb_keymap* keymap = xkb_keymap_new_from_string(context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
  xkb_context_set_user_data(context, nullptr);
  if (keymap == nullptr && problems.empty()) problems = "the keymap did not compile";
  return keymap;
}

}  // namespace

void WaylandKeymap::ContextFree::operator()(xkb_context* context) const {
  xkb_context_unref(context);
}

WaylandKeymap::WaylandKeymap() : context_(newContext()) {
  // Keys with a US position first, so that the others' free codes cannot take one of those.
  for (const bool positioned : {true, false}) {
    for (std::uint16_t code = 0; code < 128; ++code) {
      const std::optional<std::uint32_t> keysym = keysymOfMacKey(code);
      if (!keysym || strokeFor(*keysym)) continue;
      const std::optional<std::uint32_t> evdevCode = usEvdevCodeOf(*keysym);
      if (evdevCode.has_value() != positioned) continue;
      const std::optional<std::uint32_t> keycode =
          evdevCode ? std::optional(*evdevCode + EVDEV_OFFSET) : freeKeycode();
      if (keycode) addStartingKey(*keycode, *keysym);
    }
  }
  startingKeys_ = keys_.size();
  rebuild();
}

void WaylandKeymap::addStartingKey(std::uint32_t keycode, std::uint32_t keysym) {
  const std::uint32_t upper = xkb_keysym_to_upper(keysym);
  const auto* shifted = std::find_if(std::begin(US_SHIFTED), std::end(US_SHIFTED),
                                     [&](const auto& pair) { return pair.first == keysym; });
  if (upper != keysym) {
    keys_.push_back({keycode, KeyType::alphabetic, keysym, upper});
  } else if (shifted != std::end(US_SHIFTED)) {
    keys_.push_back({keycode, KeyType::twoLevel, keysym, shifted->second});
  } else {
    keys_.push_back({keycode, KeyType::oneLevel, keysym, XKB_KEY_NoSymbol});
  }
}

WaylandKeymap::~WaylandKeymap() = default;

std::optional<KeyStroke> WaylandKeymap::strokeFor(std::uint32_t keysym) const {
  if (keysym == XKB_KEY_NoSymbol) return std::nullopt;
  // A key's first level wins over another's second: no Shift to hold.
  for (const bool shifted : {false, true}) {
    for (const Key& key : keys_) {
      if ((shifted ? key.level2 : key.level1) == keysym) {
        return KeyStroke{key.keycode - EVDEV_OFFSET, shifted};
      }
    }
  }
  return std::nullopt;
}

std::optional<KeyStroke> WaylandKeymap::add(std::uint32_t keysym) {
  if (const auto stroke = strokeFor(keysym)) {
    for (std::size_t i = startingKeys_; i < keys_.size(); ++i) {
      if (keys_[i].keycode == stroke->evdevCode + EVDEV_OFFSET) keys_[i].lastUse = ++uses_;
    }
    return stroke;
  }
  if (keysymName(keysym).empty()) {
    error_ = "not a keysym: " + std::to_string(keysym);
    return std::nullopt;
  }
  const std::vector<Key> before = keys_;
  // Full: the added key used longest ago gives up its code. An X client reads a key code with
  // the keymap of the moment it handles the event, not of the moment the key was sent, so a
  // client that lags behind misreads only a key as old as every other added one.
  if (!freeKeycode() && keys_.size() > startingKeys_) {
    const auto oldest = std::min_element(
        keys_.begin() + static_cast<std::ptrdiff_t>(startingKeys_), keys_.end(),
        [](const Key& a, const Key& b) { return a.lastUse < b.lastUse; });
    keys_.erase(oldest);
  }
  const std::optional<std::uint32_t> keycode = freeKeycode();
  if (!keycode) {
    error_ = "no free keycode";  // only if the starting set took them all
    return std::nullopt;
  }
  keys_.push_back({*keycode, KeyType::oneLevel, keysym, XKB_KEY_NoSymbol, ++uses_});
  if (!rebuild()) {
    keys_ = before;  // text_ and the masks are still those of `before`
    return std::nullopt;
  }
  return strokeFor(keysym);
}

std::optional<std::uint32_t> WaylandKeymap::freeKeycode() const {
  for (std::uint32_t keycode = FIRST_KEYCODE; keycode <= LAST_KEYCODE; ++keycode) {
    const bool taken = std::any_of(keys_.begin(), keys_.end(),
                                   [&](const Key& key) { return key.keycode == keycode; });
    if (!taken) return keycode;
  }
  return std::nullopt;
}

std::uint32_t WaylandKeymap::modifierMask(std::uint64_t engineFlags) const {
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < std::size(MODIFIER_FLAGS); ++i) {
    if ((engineFlags & MODIFIER_FLAGS[i].first) != 0) mask |= modifierMasks_[i];
  }
  return mask;
}

std::string WaylandKeymap::compileProblems(const std::string& text) {
  std::unique_ptr<xkb_context, ContextFree> context(newContext());
  if (!context) return "no xkb context";
  std::string problems;
  xkb_keymap_unref(compile(context.get(), text, problems));
  return problems;
}

bool WaylandKeymap::rebuild() {
  // X11's key code range, whatever keys there are: Xwayland holds no code above 255.
  std::string text = "xkb_keymap {\nxkb_keycodes \"corvane\" {\n  minimum = 8;\n  maximum = 255;\n"
                     "  indicator 1 = \"Caps Lock\";\n";
  for (const Key& key : keys_) {
    const std::string code = std::to_string(key.keycode);
    text += "  <K" + code + "> = " + code + ";\n";
  }
  text += "};\n";
  text += TYPES_AND_COMPAT;
  text += "xkb_symbols \"corvane\" {\n";
  for (const Key& key : keys_) {
    const char* type = key.type == KeyType::alphabetic ? "ALPHABETIC"
                       : key.type == KeyType::twoLevel ? "TWO_LEVEL"
                                                       : "ONE_LEVEL";
    std::string symbols = keysymName(key.level1);
    if (key.type != KeyType::oneLevel) symbols += ", " + keysymName(key.level2);
    text += "  key <K" + std::to_string(key.keycode) + "> { type = \"" + type +
            "\", symbols[Group1] = [ " + symbols + " ] };\n";
  }
  for (const ModifierKey& modifier : MODIFIER_KEYS) {
    if (const auto stroke = strokeFor(modifier.keysym)) {
      text += "  modifier_map " + std::string(modifier.modifier) + " { <K" +
              std::to_string(stroke->evdevCode + EVDEV_OFFSET) + "> };\n";
    }
  }
  text += "};\n};\n";

  if (!context_) {
    error_ = "no xkb context";
    return false;
  }
  std::string problems;
  xkb_keymap* keymap = compile(context_.get(), text, problems);
  if (keymap == nullptr) {
    error_ = problems;
    return false;
  }
  for (std::size_t i = 0; i < std::size(MODIFIER_FLAGS); ++i) {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, MODIFIER_FLAGS[i].second);
    modifierMasks_[i] = index == XKB_MOD_INVALID ? 0 : 1u << index;
  }
  xkb_keymap_unref(keymap);
  text_ = std::move(text);
  error_.clear();
  ++generation_;
  return true;
}

}  // namespace corvane::wayland
