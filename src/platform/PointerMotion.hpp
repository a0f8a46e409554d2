#pragma once
// Pointer arithmetic the desktop backends share: wheel clicks from the engine's pixel deltas, and
// telling the engine's relative moves from its absolute ones.

#include <cstdint>
#include <optional>

#include "platform/Events.hpp"
#include "platform/Geometry.hpp"

namespace corvane {

// Wheel buttons from pixel deltas: one click per WHEEL_PIXELS, the remainder carried to the
// next event of the same axis.
inline constexpr std::int32_t WHEEL_PIXELS = 10;

struct WheelClicks {
  std::int32_t vertical = 0;    // positive: up, negative: down
  std::int32_t horizontal = 0;  // positive: right, negative: left
};

class WheelCarry {
 public:
  WheelClicks add(std::int32_t wheel1, std::int32_t wheel2);

 private:
  std::int64_t vertical_ = 0;
  std::int64_t horizontal_ = 0;
};

// Whether a pointer move is relative: it carries deltas that do not lead from the last place
// posted to the app (or there was none) to its location. The engine's absolute moves carry the
// distance from its last one; its relative moves (a mirrored phone's pointer reads only deltas)
// keep the location on the window's centre.
bool isRelativeMove(const Event& event, const std::optional<Point>& last);

}  // namespace corvane
