#pragma once
// Screen arithmetic of the macOS backend, free of any system call.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Geometry.hpp"

namespace corvane::macos {

// Pixels per point of a display mode: its pixel width over its width in points; 1 when either
// is unknown (0), so a display that reports nothing still captures at a sane scale.
double backingScale(std::size_t pixelWidth, std::size_t pointWidth);

// The display list with the main display moved to the front, the others in the system's order.
std::vector<std::uint32_t> primaryFirst(std::vector<std::uint32_t> displays, std::uint32_t main);

// AppKit places windows and screens with the origin at the bottom-left corner of the primary
// screen, y growing upward; we (and Quartz events and Accessibility) use the top-left corner,
// y growing downward. The flip is its own inverse, given the primary screen's height.
Rect flipVertically(const Rect& rect, double primaryHeight);

}  // namespace corvane::macos
