#include "platform/wayland/WaylandPointer.hpp"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>

#include "platform/wayland/WaylandTime.hpp"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace corvane::wayland {
namespace {

// Absolute positions are sent in eighths of a point, so fractional points keep their place.
constexpr double SUBPOINTS = 8;
// The scroll distance of one wheel click, as libinput reports a mouse wheel's.
constexpr double CLICK_DISTANCE = 15;

std::uint32_t scaled(double offset, double extent) {
  if (!std::isfinite(offset)) return 0;
  return static_cast<std::uint32_t>(std::clamp(std::round(offset * SUBPOINTS), 0.0, extent));
}

}  // namespace

std::uint32_t linuxButtonOf(std::uint32_t button) {
  if (button == 0) return BTN_LEFT;
  if (button == 1) return BTN_RIGHT;
  if (button == 2) return BTN_MIDDLE;
  return BTN_SIDE + std::min<std::uint32_t>(button - 3, BTN_TASK - BTN_SIDE);
}

WaylandPointer::WaylandPointer(zwlr_virtual_pointer_manager_v1* manager, wl_seat* seat)
    : pointer_(zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat)) {}

WaylandPointer::~WaylandPointer() { zwlr_virtual_pointer_v1_destroy(pointer_); }

void WaylandPointer::moveTo(Point point, const Rect& layout) {
  const double width = std::max(1.0, std::round(layout.width * SUBPOINTS));
  const double height = std::max(1.0, std::round(layout.height * SUBPOINTS));
  // The last subpoint of the extent is the layout's far edge, outside it: stop one short.
  zwlr_virtual_pointer_v1_motion_absolute(pointer_, eventTime(), scaled(point.x - layout.x, width - 1),
                                          scaled(point.y - layout.y, height - 1),
                                          static_cast<std::uint32_t>(width),
                                          static_cast<std::uint32_t>(height));
  zwlr_virtual_pointer_v1_frame(pointer_);
}

void WaylandPointer::moveBy(double dx, double dy) {
  zwlr_virtual_pointer_v1_motion(pointer_, eventTime(), wl_fixed_from_double(dx),
                                 wl_fixed_from_double(dy));
  zwlr_virtual_pointer_v1_frame(pointer_);
}

void WaylandPointer::button(std::uint32_t code, bool down) {
  zwlr_virtual_pointer_v1_button(pointer_, eventTime(), code,
                                 down ? WL_POINTER_BUTTON_STATE_PRESSED
                                      : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer_);
  if (down) held_.insert(code);
  else held_.erase(code);
}

void WaylandPointer::scroll(std::int32_t vertical, std::int32_t horizontal) {
  if (vertical == 0 && horizontal == 0) return;
  zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
  const std::uint32_t time = eventTime();
  // Wayland's vertical axis grows downward.
  const auto axis = [&](std::uint32_t which, std::int32_t clicks) {
    if (clicks == 0) return;
    zwlr_virtual_pointer_v1_axis_discrete(pointer_, time, which,
                                          wl_fixed_from_double(clicks * CLICK_DISTANCE), clicks);
  };
  axis(WL_POINTER_AXIS_VERTICAL_SCROLL, -vertical);
  axis(WL_POINTER_AXIS_HORIZONTAL_SCROLL, horizontal);
  zwlr_virtual_pointer_v1_frame(pointer_);
}

void WaylandPointer::releaseLeftOver(std::uint32_t code) {
  if (held_.count(code) != 0) return;  // ours: released by button() or releaseAll()
  zwlr_virtual_pointer_v1_button(pointer_, eventTime(), code, WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer_);
}

void WaylandPointer::releaseAll() {
  for (const std::uint32_t code : std::set<std::uint32_t>(held_)) button(code, false);
}

}  // namespace corvane::wayland
