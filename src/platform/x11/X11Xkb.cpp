#include "platform/x11/X11Xkb.hpp"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace corvane::x11 {
namespace {

// The US keyboard's character keys: their first-level keysym, XKB's name of the place, and the
// keysym Shift gives there.
struct UsKey {
  KeySym plain;
  const char* place;
  KeySym shifted;
};
constexpr UsKey US_KEYS[] = {
    {XK_grave, "TLDE", XK_asciitilde}, {XK_1, "AE01", XK_exclam},       {XK_2, "AE02", XK_at},
    {XK_3, "AE03", XK_numbersign},     {XK_4, "AE04", XK_dollar},       {XK_5, "AE05", XK_percent},
    {XK_6, "AE06", XK_asciicircum},    {XK_7, "AE07", XK_ampersand},    {XK_8, "AE08", XK_asterisk},
    {XK_9, "AE09", XK_parenleft},      {XK_0, "AE10", XK_parenright},   {XK_minus, "AE11", XK_underscore},
    {XK_equal, "AE12", XK_plus},       {XK_q, "AD01", XK_Q},            {XK_w, "AD02", XK_W},
    {XK_e, "AD03", XK_E},              {XK_r, "AD04", XK_R},            {XK_t, "AD05", XK_T},
    {XK_y, "AD06", XK_Y},              {XK_u, "AD07", XK_U},            {XK_i, "AD08", XK_I},
    {XK_o, "AD09", XK_O},              {XK_p, "AD10", XK_P},            {XK_bracketleft, "AD11", XK_braceleft},
    {XK_bracketright, "AD12", XK_braceright}, {XK_backslash, "BKSL", XK_bar},
    {XK_a, "AC01", XK_A},              {XK_s, "AC02", XK_S},            {XK_d, "AC03", XK_D},
    {XK_f, "AC04", XK_F},              {XK_g, "AC05", XK_G},            {XK_h, "AC06", XK_H},
    {XK_j, "AC07", XK_J},              {XK_k, "AC08", XK_K},            {XK_l, "AC09", XK_L},
    {XK_semicolon, "AC10", XK_colon},  {XK_apostrophe, "AC11", XK_quotedbl},
    {XK_z, "AB01", XK_Z},              {XK_x, "AB02", XK_X},            {XK_c, "AB03", XK_C},
    {XK_v, "AB04", XK_V},              {XK_b, "AB05", XK_B},            {XK_n, "AB06", XK_N},
    {XK_m, "AB07", XK_M},              {XK_comma, "AB08", XK_less},     {XK_period, "AB09", XK_greater},
    {XK_slash, "AB10", XK_question},   {XK_space, "SPCE", NoSymbol},
};

const UsKey* usKey(KeySym keysym) {
  for (const UsKey& k : US_KEYS) {
    if (k.plain == keysym) return &k;
  }
  return nullptr;
}

bool isKeypad(KeySym keysym) { return keysym >= XK_KP_Space && keysym <= XK_KP_Equal; }

// Every subset of `mask`, fewest bits first.
std::vector<unsigned> subsetsBySize(unsigned mask) {
  std::vector<unsigned> subsets;
  for (unsigned s = mask;; s = (s - 1) & mask) {
    subsets.push_back(s);
    if (s == 0) break;
  }
  std::stable_sort(subsets.begin(), subsets.end(),
                   [](unsigned a, unsigned b) { return std::popcount(a) < std::popcount(b); });
  return subsets;
}

}  // namespace

std::optional<int> effectiveGroup(const XkbKey& key, int group) {
  const int groups = static_cast<int>(key.syms.size());
  if (groups == 0) return std::nullopt;
  if (group >= 0 && group < groups) return group;
  switch (key.range) {
    case GroupRange::clamp: return group < 0 ? 0 : groups - 1;
    case GroupRange::redirect: return key.redirect >= 0 && key.redirect < groups ? key.redirect : 0;
    case GroupRange::wrap: break;
  }
  return ((group % groups) + groups) % groups;
}

int levelOf(const XkbKeyType& type, unsigned mods) {
  const unsigned wanted = mods & type.mask;
  for (const auto& [entryMods, level] : type.levels) {
    if (entryMods == wanted) return level;
  }
  return 0;
}

KeySym symbolOf(const XkbLayout& layout, const XkbKey& key, int group, unsigned mods) {
  const auto g = effectiveGroup(key, group);
  if (!g) return NoSymbol;
  const auto& syms = key.syms[std::size_t(*g)];
  const std::size_t typeIndex = std::size_t(key.types[std::size_t(*g)]);
  const int level = typeIndex < layout.types.size() ? levelOf(layout.types[typeIndex], mods) : 0;
  return level >= 0 && std::size_t(level) < syms.size() ? syms[std::size_t(level)] : NoSymbol;
}

bool sameSymbol(KeySym a, KeySym b) {
  if (a == b) return a != NoSymbol;
  if (a == NoSymbol || b == NoSymbol) return false;
  const std::uint32_t ua = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(a));
  return ua != 0 && ua == xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(b));
}

std::optional<LevelStroke> strokeFor(const XkbLayout& layout, KeySym keysym, const XkbState& state) {
  if (keysym == NoSymbol) return std::nullopt;
  unsigned shiftable = 0;
  for (const auto& [mod, code] : layout.levelShifts) shiftable |= mod;
  const std::vector<unsigned> subsets = subsetsBySize(shiftable);
  std::optional<LevelStroke> best;
  for (const XkbKey& key : layout.keys) {
    // Keys that hold a modifier themselves are not for typing.
    if (key.modmap != 0) continue;
    for (const unsigned mods : subsets) {
      if (best && std::popcount(mods) >= std::popcount(best->mods)) break;
      const KeySym given = symbolOf(layout, key, state.group, mods | state.lockedMods);
      // A keypad key gives the same character, but terminals in keypad mode send sequences.
      if (isKeypad(given) && !isKeypad(keysym)) continue;
      if (sameSymbol(given, keysym)) {
        best = LevelStroke{key.code, mods};
        break;
      }
    }
    if (best && best->mods == 0) break;
  }
  return best;
}

std::optional<KeyCode> shortcutKeyFor(const XkbLayout& layout, KeySym keysym, int group) {
  if (keysym == NoSymbol) return std::nullopt;
  const auto givesOnFirstLevels = [&](const XkbKey& key, int g) {
    const auto eg = effectiveGroup(key, g);
    if (!eg || *eg != g) return false;
    const auto& syms = key.syms[std::size_t(g)];
    for (std::size_t level = 0; level < syms.size() && level < 2; ++level) {
      if (sameSymbol(syms[level], keysym)) return true;
    }
    return false;
  };
  std::size_t groups = 0;
  for (const XkbKey& key : layout.keys) groups = std::max(groups, key.syms.size());
  std::vector<int> order{group};
  for (int g = 0; g < static_cast<int>(groups); ++g) {
    if (g != group) order.push_back(g);
  }
  for (const int g : order) {
    for (const XkbKey& key : layout.keys) {
      if (givesOnFirstLevels(key, g)) return key.code;
    }
  }
  if (const UsKey* us = usKey(keysym)) {
    for (const XkbKey& key : layout.keys) {
      if (key.name == us->place) return key.code;
    }
  }
  return std::nullopt;
}

std::optional<KeySym> usShifted(KeySym keysym) {
  const UsKey* us = usKey(keysym);
  if (!us || us->shifted == NoSymbol) return std::nullopt;
  return us->shifted;
}

}  // namespace corvane::x11
