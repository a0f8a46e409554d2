#include "platform/PixelRows.hpp"

namespace corvane {

std::vector<std::uint8_t> rgbRows(const std::uint8_t* pixels, std::uint32_t width,
                                  std::uint32_t height, std::size_t stride, PixelOrder order,
                                  bool bottomUp) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  std::uint8_t* out = rgb.data();
  // Where red and blue sit in a pixel; green is always the second byte.
  const int red = order == PixelOrder::bgrx ? 2 : 0;
  const int blue = 2 - red;
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint8_t* in = pixels + (bottomUp ? height - 1 - row : row) * stride;
    for (std::uint32_t col = 0; col < width; ++col, in += 4, out += 3) {
      out[0] = in[red];
      out[1] = in[1];
      out[2] = in[blue];
    }
  }
  return rgb;
}

}  // namespace corvane
