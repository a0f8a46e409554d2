#pragma once
// This session's own keyboard (zwp_virtual_keyboard_v1), kept for the whole session: a keyboard
// made and dropped per call loses its first key while the compositor switches to it. Its keymap
// is ours (WaylandKeymap), sent with the keyboard's creation; a character outside it gets a key
// of its own, and the new keymap is uploaded and confirmed by a round trip before the key is
// sent, so the compositor reads the key with it. Every key pressed is remembered until its
// release, for releaseAll().

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "platform/wayland/WaylandConnection.hpp"
#include "platform/wayland/WaylandKeymap.hpp"

struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace corvane::wayland {

class WaylandKeyboard {
 public:
  WaylandKeyboard(WaylandConnection& connection, zwp_virtual_keyboard_manager_v1* manager,
                  wl_seat* seat);
  ~WaylandKeyboard();
  WaylandKeyboard(const WaylandKeyboard&) = delete;
  WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

  // The key for `keysym`, adding one (and uploading the keymap) when the keymap lacks it; none
  // when the keymap could not be made or sent.
  std::optional<KeyStroke> strokeFor(std::uint32_t keysym, bool addWhenMissing);
  // A key down or up; a modifier key also updates the modifier state sent with it.
  void key(std::uint32_t keysym, const KeyStroke& stroke, bool down);
  // Releases every key still down and clears the modifiers.
  void releaseAll();
  bool holding() const { return !held_.empty(); }

 private:
  // Sends the keymap when it changed since the last upload; false when that failed.
  bool upload();
  // Sends the keymap as it is now; false when it could not be written.
  bool sendKeymap();
  void sendModifiers();

  WaylandConnection& connection_;
  zwp_virtual_keyboard_v1* keyboard_;
  WaylandKeymap keymap_;
  std::optional<std::uint64_t> uploaded_;  // the keymap generation the compositor has
  std::map<std::uint32_t, std::uint64_t> held_;  // evdev code -> engine modifier flag (0: none)
  bool capsLocked_ = false;
};

}  // namespace corvane::wayland
