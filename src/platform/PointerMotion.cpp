#include "platform/PointerMotion.hpp"

namespace corvane {
namespace {

std::int32_t clicksOf(std::int64_t& carried) {
  // Truncated toward zero, so the remainder keeps its sign and adds up with the next event.
  const std::int64_t clicks = carried / WHEEL_PIXELS;
  carried -= clicks * WHEEL_PIXELS;
  return static_cast<std::int32_t>(clicks);
}

}  // namespace

WheelClicks WheelCarry::add(std::int32_t wheel1, std::int32_t wheel2) {
  vertical_ += wheel1;
  horizontal_ += wheel2;
  return {clicksOf(vertical_), clicksOf(horizontal_)};
}

bool isRelativeMove(const Event& event, const std::optional<Point>& last) {
  if (!event.deltaX || !event.deltaY || (*event.deltaX == 0 && *event.deltaY == 0)) return false;
  if (!event.location || !last) return true;
  const Point expected{last->x + double(*event.deltaX), last->y + double(*event.deltaY)};
  return expected != *event.location;
}

}  // namespace corvane
