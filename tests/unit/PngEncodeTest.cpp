// The PNG encoder: every deflater this build has, with the image whole or cut into strips,
// writes a file that an independent decoder reads back to exactly the pixels given.

#include <gtest/gtest.h>

#include <random>

#include "PngPixels.hpp"
#include "platform/Png.hpp"

namespace corvane {
namespace {

// Noise over gradients and runs, so that literals, matches and the "up" filter all take part.
std::vector<std::uint8_t> pixels(std::uint32_t width, std::uint32_t height, std::size_t channels) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * channels);
  std::mt19937 noise(width * 31 + height);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t x = i / channels % width;
    const std::size_t y = i / channels / width;
    out[i] = x < width / 3 ? static_cast<std::uint8_t>(y * 7)
                           : static_cast<std::uint8_t>(x + y + (noise() & 15));
  }
  return out;
}

// The decoder's RGBA back in the encoder's channel count.
std::vector<std::uint8_t> decoded(const std::string& png, std::size_t channels) {
  const auto image = decodePng(png);
  if (!image) return {};
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < image->pixels.size(); i += 4)
    out.insert(out.end(), image->pixels.begin() + i, image->pixels.begin() + i + channels);
  return out;
}

std::vector<PngDeflater> deflaters() {
  std::vector<PngDeflater> all;
  for (PngDeflater d : {PngDeflater::isal, PngDeflater::zlib})
    if (pngDeflaterAvailable(d)) all.push_back(d);
  return all;
}

struct Shape {
  std::uint32_t width, height;
};

TEST(PngEncode, EveryPathDecodesToExactlyThePixelsGiven) {
  const Shape shapes[] = {{1, 1}, {7, 5}, {33, 17}, {16384, 3}, {390, 211}};
  for (const PngDeflater deflater : deflaters()) {
    for (const Shape s : shapes) {
      for (const std::size_t channels : {3u, 4u}) {
        const auto given = pixels(s.width, s.height, channels);
        for (const unsigned strips : {0u, 1u, 2u, 3u}) {
          const PngOptions options{deflater, strips};
          const std::string png = channels == 3 ? encodeRgbPng(s.width, s.height, given, options)
                                                : encodePng(s.width, s.height, given, options);
          EXPECT_EQ(readPngSize(png), (PixelSize{s.width, s.height}));
          EXPECT_TRUE(decoded(png, channels) == given)
              << pngDeflaterName(deflater) << " " << s.width << "x" << s.height << " channels "
              << channels << " strips " << strips;
        }
      }
    }
  }
}

TEST(PngEncode, AnyStripCountJoinsIntoOneStream) {
  // From one strip to one per row, and beyond (clamped to one per row).
  const std::uint32_t width = 19, height = 12;
  const auto given = pixels(width, height, 3);
  for (const PngDeflater deflater : deflaters()) {
    for (unsigned strips = 1; strips <= height + 2; ++strips) {
      const std::string png = encodeRgbPng(width, height, given, {deflater, strips});
      EXPECT_TRUE(decoded(png, 3) == given) << pngDeflaterName(deflater) << " strips " << strips;
    }
  }
}

TEST(PngEncode, ABuildWithoutADeflaterSaysSoAndBadSizesAreRefused) {
  for (PngDeflater d : {PngDeflater::isal, PngDeflater::zlib}) {
    if (!pngDeflaterAvailable(d)) {
      EXPECT_THROW(encodeRgbPng(1, 1, {0, 0, 0}, {d, 1}), std::invalid_argument);
    }
  }
  EXPECT_TRUE(pngDeflaterAvailable(PngDeflater::zlib));
  EXPECT_THROW(encodeRgbPng(0, 1, {}), std::invalid_argument);
  EXPECT_THROW(encodeRgbPng(2, 1, {1, 2, 3}), std::invalid_argument);
  EXPECT_THROW(encodeRgbPng(40000, 1, std::vector<std::uint8_t>(120000)), std::invalid_argument);
}

}  // namespace
}  // namespace corvane
