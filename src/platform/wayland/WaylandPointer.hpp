#pragma once
// This session's own pointer (zwlr_virtual_pointer_v1): absolute moves over the output layout,
// relative moves, buttons held until released, and wheel clicks. Every button pressed is
// remembered until its release, so releaseAll() can let go of what is still down.

#include <cstdint>
#include <set>

#include "platform/Geometry.hpp"

struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace corvane::wayland {

// Linux input's button code of an engine button number: 0 left, 1 right, 2 middle, then the
// side buttons.
std::uint32_t linuxButtonOf(std::uint32_t button);

class WaylandPointer {
 public:
  WaylandPointer(zwlr_virtual_pointer_manager_v1* manager, wl_seat* seat);
  ~WaylandPointer();
  WaylandPointer(const WaylandPointer&) = delete;
  WaylandPointer& operator=(const WaylandPointer&) = delete;

  // To `point` of the layout whose bounding box is `layout`.
  void moveTo(Point point, const Rect& layout);
  void moveBy(double dx, double dy);
  void button(std::uint32_t code, bool down);
  // Wheel clicks: vertical positive is up, horizontal positive is right.
  void scroll(std::int32_t vertical, std::int32_t horizontal);
  // Releases every button still down.
  void releaseAll();
  // Sends a release of `code`, which this pointer never pressed: a pointer destroyed with a
  // button down (its process killed) leaves the compositor counting that button as down, and
  // sway keeps the window it was pressed in as the target of every later click until some
  // pointer of the seat releases that button. Nothing is remembered as held.
  void releaseLeftOver(std::uint32_t code);
  const std::set<std::uint32_t>& held() const { return held_; }

 private:
  zwlr_virtual_pointer_v1* pointer_;
  std::set<std::uint32_t> held_;
};

}  // namespace corvane::wayland
