#pragma once
// The screen rectangle a capture really covers: whole points, as a capture command takes them,
// and only what some screen shows, since nothing else can be grabbed.

#include <vector>

#include "platform/Geometry.hpp"
#include "platform/WindowServer.hpp"

namespace corvane {

// `rect` with each value truncated toward zero; + 0.0 turns a -0 into 0.
Rect wholePoints(const Rect& rect);

// The part of `rect` that the screens show: the smallest rectangle holding every screen's common
// part with it. 0 by 0 when no screen shows any of it, or when a value is not finite.
Rect onScreens(const Rect& rect, const std::vector<Screen>& screens);

}  // namespace corvane
