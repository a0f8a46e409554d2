#pragma once
// Screen pixels as the desktop hands them out, made into the RGB rows the PNG encoder takes: a
// screen is opaque, and three bytes a pixel are a quarter less to encode.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

// The byte order of a 32-bit pixel in memory.
enum class PixelOrder {
  bgrx,  // X servers' 24-bit depth, and Wayland's XRGB8888 / ARGB8888 on little-endian machines
  rgbx,  // Wayland's XBGR8888 / ABGR8888
};

// The `width` x `height` pixels at `pixels`, rows `stride` bytes apart, as RGB rows; with
// `bottomUp`, the first row in memory is the image's last.
std::vector<std::uint8_t> rgbRows(const std::uint8_t* pixels, std::uint32_t width,
                                  std::uint32_t height, std::size_t stride, PixelOrder order,
                                  bool bottomUp = false);

// The X server's layout, top row first.
inline std::vector<std::uint8_t> bgrxToRgb(const std::uint8_t* pixels, std::uint32_t width,
                                           std::uint32_t height, std::size_t stride) {
  return rgbRows(pixels, width, height, stride, PixelOrder::bgrx);
}

}  // namespace corvane
