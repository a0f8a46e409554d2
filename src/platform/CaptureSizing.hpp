#pragma once
// Captures sized for the app that receives them: scaled down with an area-averaging filter
// until the longest side and the PNG fit the limits the user set, and no further.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Png.hpp"

namespace corvane {

// Neither limit is set by default: captures are full resolution.
struct CaptureLimits {
  std::uint32_t maxEdge = 0;   // the image's longest side in pixels; 0: no limit
  std::uint64_t maxBytes = 0;  // the PNG file's size in bytes; 0: no limit
  bool any() const { return maxEdge != 0 || maxBytes != 0; }
};

// Scaling for the byte limit stops at this longest side: smaller is no use to look at.
inline constexpr std::uint32_t MIN_CAPTURE_EDGE = 64;

struct SizedPng {
  std::string png;
  PixelSize size;
};

// `rgb` (width × height × 3 bytes) as a PNG within `limits`: whole when it fits, otherwise
// scaled (the same factor on both sides) to the longest side allowed, then down by steps until
// the file fits the byte limit. No value when even MIN_CAPTURE_EDGE pixels on the longest side
// do not fit. Throws what encodeRgbPng throws.
std::optional<SizedPng> encodeWithinLimits(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& rgb,
                                           const CaptureLimits& limits);

// Whether a PNG of `size` and `bytes` already fits.
bool fitsLimits(PixelSize size, std::uint64_t bytes, const CaptureLimits& limits);

// `rgb` scaled to `to` by averaging the area each new pixel covers (in linear light, so edges
// keep their brightness).
std::vector<std::uint8_t> scaledRgb(std::uint32_t width, std::uint32_t height,
                                    const std::vector<std::uint8_t>& rgb, PixelSize to);

}  // namespace corvane
