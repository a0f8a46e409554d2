#include "platform/CaptureSizing.hpp"

#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane {
namespace {

// The size `scale` gives, each side at least one pixel.
PixelSize scaledSize(std::uint32_t width, std::uint32_t height, double scale) {
  auto side = [scale](std::uint32_t n) {
    return static_cast<std::uint32_t>(std::clamp<double>(std::lround(n * scale), 1, n));
  };
  return {side(width), side(height)};
}

}  // namespace

bool fitsLimits(PixelSize size, std::uint64_t bytes, const CaptureLimits& limits) {
  const bool edgeFits = limits.maxEdge == 0 || std::max(size.width, size.height) <= limits.maxEdge;
  return edgeFits && (limits.maxBytes == 0 || bytes <= limits.maxBytes);
}

std::vector<std::uint8_t> scaledRgb(std::uint32_t width, std::uint32_t height,
                                    const std::vector<std::uint8_t>& rgb, PixelSize to) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(to.width) * to.height * 3);
  // The box filter covers exactly the source area of each new pixel when shrinking.
  if (!stbir_resize_uint8_generic(rgb.data(), static_cast<int>(width), static_cast<int>(height), 0,
                                  out.data(), static_cast<int>(to.width), static_cast<int>(to.height),
                                  0, 3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                  STBIR_FILTER_BOX, STBIR_COLORSPACE_SRGB, nullptr)) {
    throw std::runtime_error("scaling the capture failed");
  }
  return out;
}

std::optional<SizedPng> encodeWithinLimits(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& rgb,
                                           const CaptureLimits& limits) {
  const std::uint32_t longest = std::max(width, height);
  double scale = 1;
  if (limits.maxEdge != 0 && longest > limits.maxEdge) scale = double(limits.maxEdge) / longest;
  // Each step starts again from the full image, so nothing is blurred twice.
  for (;;) {
    const PixelSize size = scaledSize(width, height, scale);
    const bool whole = size.width == width && size.height == height;
    SizedPng out{encodeRgbPng(size.width, size.height,
                              whole ? rgb : scaledRgb(width, height, rgb, size)),
                 size};
    if (limits.maxBytes == 0 || out.png.size() <= limits.maxBytes) return out;
    const std::uint32_t edge = std::max(size.width, size.height);
    if (edge <= MIN_CAPTURE_EDGE) return std::nullopt;
    // A PNG's size follows its pixel count, so the side shrinks by about the root of the
    // excess, a little more to land inside; at least 10 % a step, at most half.
    const double ratio = double(limits.maxBytes) / double(out.png.size());
    scale *= std::clamp(std::sqrt(ratio) * 0.95, 0.5, 0.9);
    scale = std::max(scale, double(MIN_CAPTURE_EDGE) / longest);
  }
}

}  // namespace corvane
