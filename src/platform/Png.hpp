#pragma once
// PNG images: the dimensions of a complete, readable PNG, and encoding pixels as PNG.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png/PngDeflate.hpp"

namespace corvane {

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Decodes the whole image (so a truncated or corrupt file is caught) and returns its size; no
// value when `bytes` are not a readable PNG. Never throws; memory use is one row, whatever the
// image claims.
std::optional<PixelSize> readPngSize(std::string_view bytes);

struct RgbImage {
  PixelSize size;
  std::vector<std::uint8_t> rgb;  // width × height × 3 bytes; any transparency dropped
};
// The whole image as opaque RGB; no value when `bytes` are not a readable PNG. Never throws.
std::optional<RgbImage> decodePngRgb(std::string_view bytes);

// How an image is compressed. The defaults are the fastest this build and machine have; the
// benchmarks and tests choose each path themselves.
struct PngOptions {
  PngDeflater deflater = bestPngDeflater();
  unsigned strips = 0;  // 0: defaultStripCount for the image's size
};

// Encodes `rgba` (width × height × 4 bytes, rows top to bottom) as a PNG file's bytes, every
// row with the "up" filter. Throws std::invalid_argument when the sizes do not match or the
// deflater is missing, std::runtime_error when encoding fails.
std::string encodePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba,
                      const PngOptions& options = {});
// The same for opaque `rgb` pixels (width × height × 3 bytes).
std::string encodeRgbPng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb,
                         const PngOptions& options = {});

}  // namespace corvane
