#include "platform/wayland/UsKeyPositions.hpp"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <utility>

namespace corvane::wayland {
namespace {

constexpr std::pair<std::uint32_t, std::uint32_t> US_KEYS[] = {
    {XKB_KEY_a, KEY_A}, {XKB_KEY_b, KEY_B}, {XKB_KEY_c, KEY_C}, {XKB_KEY_d, KEY_D},
    {XKB_KEY_e, KEY_E}, {XKB_KEY_f, KEY_F}, {XKB_KEY_g, KEY_G}, {XKB_KEY_h, KEY_H},
    {XKB_KEY_i, KEY_I}, {XKB_KEY_j, KEY_J}, {XKB_KEY_k, KEY_K}, {XKB_KEY_l, KEY_L},
    {XKB_KEY_m, KEY_M}, {XKB_KEY_n, KEY_N}, {XKB_KEY_o, KEY_O}, {XKB_KEY_p, KEY_P},
    {XKB_KEY_q, KEY_Q}, {XKB_KEY_r, KEY_R}, {XKB_KEY_s, KEY_S}, {XKB_KEY_t, KEY_T},
    {XKB_KEY_u, KEY_U}, {XKB_KEY_v, KEY_V}, {XKB_KEY_w, KEY_W}, {XKB_KEY_x, KEY_X},
    {XKB_KEY_y, KEY_Y}, {XKB_KEY_z, KEY_Z},
    {XKB_KEY_1, KEY_1}, {XKB_KEY_2, KEY_2}, {XKB_KEY_3, KEY_3}, {XKB_KEY_4, KEY_4},
    {XKB_KEY_5, KEY_5}, {XKB_KEY_6, KEY_6}, {XKB_KEY_7, KEY_7}, {XKB_KEY_8, KEY_8},
    {XKB_KEY_9, KEY_9}, {XKB_KEY_0, KEY_0},
    {XKB_KEY_grave, KEY_GRAVE}, {XKB_KEY_minus, KEY_MINUS}, {XKB_KEY_equal, KEY_EQUAL},
    {XKB_KEY_bracketleft, KEY_LEFTBRACE}, {XKB_KEY_bracketright, KEY_RIGHTBRACE},
    {XKB_KEY_backslash, KEY_BACKSLASH}, {XKB_KEY_semicolon, KEY_SEMICOLON},
    {XKB_KEY_apostrophe, KEY_APOSTROPHE}, {XKB_KEY_comma, KEY_COMMA}, {XKB_KEY_period, KEY_DOT},
    {XKB_KEY_slash, KEY_SLASH},
    {XKB_KEY_Return, KEY_ENTER}, {XKB_KEY_Tab, KEY_TAB}, {XKB_KEY_space, KEY_SPACE},
    {XKB_KEY_BackSpace, KEY_BACKSPACE}, {XKB_KEY_Escape, KEY_ESC}, {XKB_KEY_Delete, KEY_DELETE},
    {XKB_KEY_Home, KEY_HOME}, {XKB_KEY_End, KEY_END}, {XKB_KEY_Prior, KEY_PAGEUP},
    {XKB_KEY_Next, KEY_PAGEDOWN}, {XKB_KEY_Left, KEY_LEFT}, {XKB_KEY_Right, KEY_RIGHT},
    {XKB_KEY_Down, KEY_DOWN}, {XKB_KEY_Up, KEY_UP}, {XKB_KEY_Help, KEY_HELP},
    {XKB_KEY_Caps_Lock, KEY_CAPSLOCK}, {XKB_KEY_KP_Enter, KEY_KPENTER},
    {XKB_KEY_F1, KEY_F1}, {XKB_KEY_F2, KEY_F2}, {XKB_KEY_F3, KEY_F3}, {XKB_KEY_F4, KEY_F4},
    {XKB_KEY_F5, KEY_F5}, {XKB_KEY_F6, KEY_F6}, {XKB_KEY_F7, KEY_F7}, {XKB_KEY_F8, KEY_F8},
    {XKB_KEY_F9, KEY_F9}, {XKB_KEY_F10, KEY_F10}, {XKB_KEY_F11, KEY_F11},
    {XKB_KEY_F12, KEY_F12}, {XKB_KEY_F13, KEY_F13}, {XKB_KEY_F14, KEY_F14},
    {XKB_KEY_F15, KEY_F15},
    {XKB_KEY_Shift_L, KEY_LEFTSHIFT}, {XKB_KEY_Shift_R, KEY_RIGHTSHIFT},
    {XKB_KEY_Control_L, KEY_LEFTCTRL}, {XKB_KEY_Control_R, KEY_RIGHTCTRL},
    {XKB_KEY_Alt_L, KEY_LEFTALT}, {XKB_KEY_Alt_R, KEY_RIGHTALT},
    {XKB_KEY_Super_L, KEY_LEFTMETA}, {XKB_KEY_Super_R, KEY_RIGHTMETA},
};

}  // namespace

std::optional<std::uint32_t> usEvdevCodeOf(std::uint32_t keysym) {
  for (const auto& [sym, code] : US_KEYS) {
    if (sym == keysym) return code;
  }
  return std::nullopt;
}

}  // namespace corvane::wayland
