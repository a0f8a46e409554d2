#pragma once
// PNG images: the dimensions of a complete, readable PNG, and encoding RGBA pixels as PNG.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Encodes `rgba` (width × height × 4 bytes, rows top to bottom) as a PNG file's bytes.
// Throws std::invalid_argument when the sizes do not match, std::runtime_error when encoding fails.
std::string encodePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);
// The same for opaque `rgb` pixels (width × height × 3 bytes).
std::string encodeRgbPng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb);

}  // namespace corvane
