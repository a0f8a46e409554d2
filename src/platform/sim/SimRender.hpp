#pragma once
// What the simulated screen shows, as pixels: wallpaper, windows in stacking order with their
// title bars, a mirror window's phone screen and pointer, and the cursor.

#include <cstdint>
#include <vector>

#include "platform/Geometry.hpp"
#include "platform/sim/SimColour.hpp"

namespace corvane::sim {

class SimWorld;  // declared only, so that a change to the world rebuilds no test that draws

inline constexpr double TITLE_BAR_HEIGHT = 28;
inline constexpr double CURSOR_SIZE = 10;
inline constexpr double PHONE_POINTER_DIAMETER = 14;

inline constexpr Rgb OFF_SCREEN{0, 0, 0};
inline constexpr Rgb WALLPAPER{58, 64, 76};
inline constexpr Rgb EDITOR_PAGE{250, 250, 247};
inline constexpr Rgb TITLE_BAR{210, 210, 214};
inline constexpr Rgb CURSOR{16, 16, 16};
inline constexpr Rgb PHONE_WALLPAPER{28, 36, 60};
// Used for nothing else, so a client finds the pointer by its colour.
inline constexpr Rgb PHONE_POINTER{60, 60, 60};

// An open app's header: its icon colour at half brightness.
Rgb appHeaderColour(Rgb colour);
// The header's share of the phone screen's height.
inline constexpr double APP_HEADER_HEIGHT = 0.12;

// `width` × `height` RGB pixels of `area` (global points) at `scale` pixels per point; a
// pixel shows what lies under its centre.
std::vector<std::uint8_t> renderScreen(const SimWorld& world, const Rect& area,
                                       std::uint32_t width, std::uint32_t height, double scale);

}  // namespace corvane::sim
