#include "platform/wayland/WaylandKeyboard.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <string>

#include "base/WriteAll.hpp"
#include "platform/Events.hpp"
#include "platform/wayland/WaylandTime.hpp"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace corvane::wayland {
namespace {

// The engine flag a modifier key holds; 0 for the other keys.
std::uint64_t flagOf(std::uint32_t keysym) {
  switch (keysym) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R: return EventFlag::shift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return EventFlag::control;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R: return EventFlag::option;
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R: return EventFlag::command;
    case XKB_KEY_Caps_Lock: return EventFlag::capsLock;
    default: return 0;
  }
}

}  // namespace

WaylandKeyboard::WaylandKeyboard(WaylandConnection& connection,
                                 zwp_virtual_keyboard_manager_v1* manager, wl_seat* seat)
    : connection_(connection),
      keyboard_(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat)) {
  // Our keymap goes with the keyboard's creation: without one, sway gives the new keyboard the
  // seat's own (codes up to 708) and passes it on to Xwayland, which holds no code above 255
  // and clips it, until our first key brings ours. The session's opening round trips confirm
  // the upload.
  if (sendKeymap()) uploaded_ = keymap_.generation();
}

WaylandKeyboard::~WaylandKeyboard() { zwp_virtual_keyboard_v1_destroy(keyboard_); }

bool WaylandKeyboard::upload() {
  if (uploaded_ == keymap_.generation()) return true;
  if (!sendKeymap() || !connection_.roundTrip()) return false;
  uploaded_ = keymap_.generation();
  return true;
}

bool WaylandKeyboard::sendKeymap() {
  const std::string text = keymap_.text();
  const int fd = memfd_create("corvane-keymap", MFD_CLOEXEC);
  if (fd < 0) return false;
  // The compositor maps the file: the text with its terminating NUL.
  const bool written = writeAll(fd, std::string_view(text.c_str(), text.size() + 1));
  if (written) {
    zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(text.size() + 1));
  }
  close(fd);  // the request carries its own copy of the descriptor
  return written;
}

std::optional<KeyStroke> WaylandKeyboard::strokeFor(std::uint32_t keysym, bool addWhenMissing) {
  // add() also marks a present key as used, which keeps its code from being given away.
  const std::optional<KeyStroke> stroke = addWhenMissing ? keymap_.add(keysym) : keymap_.strokeFor(keysym);
  if (!stroke || !upload()) return std::nullopt;
  return stroke;
}

void WaylandKeyboard::key(std::uint32_t keysym, const KeyStroke& stroke, bool down) {
  zwp_virtual_keyboard_v1_key(keyboard_, eventTime(), stroke.evdevCode,
                              down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  const std::uint64_t flag = flagOf(keysym);
  if (down) held_[stroke.evdevCode] = flag;
  else held_.erase(stroke.evdevCode);
  if (flag == EventFlag::capsLock && down) capsLocked_ = !capsLocked_;
  if (flag != 0) sendModifiers();
}

void WaylandKeyboard::sendModifiers() {
  std::uint64_t flags = 0;
  for (const auto& [code, flag] : held_) flags |= flag & ~EventFlag::capsLock;
  zwp_virtual_keyboard_v1_modifiers(keyboard_, keymap_.modifierMask(flags), 0,
                                    capsLocked_ ? keymap_.modifierMask(EventFlag::capsLock) : 0, 0);
}

void WaylandKeyboard::releaseAll() {
  for (const auto& [code, flag] : std::map<std::uint32_t, std::uint64_t>(held_)) {
    zwp_virtual_keyboard_v1_key(keyboard_, eventTime(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
  }
  held_.clear();
  // A lock we toggled is given back too: the desktop keeps nothing of this session's keys.
  capsLocked_ = false;
  if (uploaded_) sendModifiers();
}

}  // namespace corvane::wayland
