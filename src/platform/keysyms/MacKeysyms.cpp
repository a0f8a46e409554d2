#include "platform/keysyms/MacKeysyms.hpp"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace corvane {
namespace {

struct MacKey {
  std::uint16_t code;
  std::uint32_t keysym;
};

// The Mac's virtual key codes by their place on a US keyboard, and the keysym of that place.
constexpr MacKey MAC_KEYS[] = {
    {0, XKB_KEY_a},  {1, XKB_KEY_s},  {2, XKB_KEY_d},  {3, XKB_KEY_f},  {4, XKB_KEY_h},  {5, XKB_KEY_g},  {6, XKB_KEY_z},
    {7, XKB_KEY_x},  {8, XKB_KEY_c},  {9, XKB_KEY_v},  {11, XKB_KEY_b}, {12, XKB_KEY_q}, {13, XKB_KEY_w}, {14, XKB_KEY_e},
    {15, XKB_KEY_r}, {16, XKB_KEY_y}, {17, XKB_KEY_t}, {31, XKB_KEY_o}, {32, XKB_KEY_u}, {34, XKB_KEY_i}, {35, XKB_KEY_p},
    {37, XKB_KEY_l}, {38, XKB_KEY_j}, {40, XKB_KEY_k}, {45, XKB_KEY_n}, {46, XKB_KEY_m},
    {18, XKB_KEY_1}, {19, XKB_KEY_2}, {20, XKB_KEY_3}, {21, XKB_KEY_4}, {22, XKB_KEY_6}, {23, XKB_KEY_5}, {25, XKB_KEY_9},
    {26, XKB_KEY_7}, {28, XKB_KEY_8}, {29, XKB_KEY_0},
    {24, XKB_KEY_equal}, {27, XKB_KEY_minus}, {30, XKB_KEY_bracketright}, {33, XKB_KEY_bracketleft},
    {39, XKB_KEY_apostrophe}, {41, XKB_KEY_semicolon}, {42, XKB_KEY_backslash}, {43, XKB_KEY_comma},
    {44, XKB_KEY_slash}, {47, XKB_KEY_period}, {50, XKB_KEY_grave},
    {36, XKB_KEY_Return}, {48, XKB_KEY_Tab}, {49, XKB_KEY_space}, {51, XKB_KEY_BackSpace}, {53, XKB_KEY_Escape},
    {117, XKB_KEY_Delete}, {115, XKB_KEY_Home}, {119, XKB_KEY_End}, {116, XKB_KEY_Prior}, {121, XKB_KEY_Next},
    {123, XKB_KEY_Left}, {124, XKB_KEY_Right}, {125, XKB_KEY_Down}, {126, XKB_KEY_Up}, {114, XKB_KEY_Help},
    {57, XKB_KEY_Caps_Lock}, {76, XKB_KEY_KP_Enter},
    {122, XKB_KEY_F1}, {120, XKB_KEY_F2}, {99, XKB_KEY_F3}, {118, XKB_KEY_F4}, {96, XKB_KEY_F5}, {97, XKB_KEY_F6},
    {98, XKB_KEY_F7}, {100, XKB_KEY_F8}, {101, XKB_KEY_F9}, {109, XKB_KEY_F10}, {103, XKB_KEY_F11}, {111, XKB_KEY_F12},
    {105, XKB_KEY_F13}, {107, XKB_KEY_F14}, {113, XKB_KEY_F15},
    // Modifiers: Command is the Super key, Option is Alt.
    {55, XKB_KEY_Super_L}, {54, XKB_KEY_Super_R}, {56, XKB_KEY_Shift_L}, {60, XKB_KEY_Shift_R},
    {58, XKB_KEY_Alt_L}, {61, XKB_KEY_Alt_R}, {59, XKB_KEY_Control_L}, {62, XKB_KEY_Control_R},
};

}  // namespace

std::optional<std::uint32_t> keysymOfMacKey(std::uint16_t macKeyCode) {
  for (const MacKey& k : MAC_KEYS) {
    if (k.code == macKeyCode) return k.keysym;
  }
  return std::nullopt;
}

std::uint32_t keysymOfCodePoint(char32_t codePoint) {
  if (codePoint == U'\n' || codePoint == U'\r') return XKB_KEY_Return;
  if (codePoint == U'\t') return XKB_KEY_Tab;
  if (codePoint == 0x08) return XKB_KEY_BackSpace;
  if ((codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff)) {
    return codePoint;
  }
  return 0x01000000 | codePoint;
}

}  // namespace corvane
