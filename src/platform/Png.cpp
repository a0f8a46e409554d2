#include "platform/Png.hpp"

#include <spng.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace corvane {
namespace {

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// Far beyond any screen, small enough that one decoded row stays a few hundred kilobytes.
constexpr std::uint32_t MAX_SIDE = 1u << 15;
constexpr size_t MAX_CHUNK = 64u << 20;

}  // namespace

std::optional<PixelSize> readPngSize(std::string_view bytes) {
  Context ctx(spng_ctx_new(0));
  if (!ctx) return std::nullopt;
  if (spng_set_image_limits(ctx.get(), MAX_SIDE, MAX_SIDE) != 0 ||
      spng_set_chunk_limits(ctx.get(), MAX_CHUNK, MAX_CHUNK) != 0 ||
      spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) {
    return std::nullopt;
  }
  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return std::nullopt;
  // Decoding every row is what proves the file readable; one row buffer is reused.
  // In the file's own pixel format: nothing is converted, only inflated and unfiltered.
  size_t imageSize = 0;
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &imageSize) != 0 ||
      spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE) != 0) {
    return std::nullopt;
  }
  std::vector<unsigned char> row(imageSize / ihdr.height);
  int status = 0;
  do {
    status = spng_decode_row(ctx.get(), row.data(), row.size());
  } while (status == 0);
  if (status != SPNG_EOI) return std::nullopt;
  return PixelSize{ihdr.width, ihdr.height};
}

namespace {

std::string encode(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                   size_t channels, std::uint8_t colourType) {
  if (width == 0 || height == 0 || pixels.size() != static_cast<size_t>(width) * height * channels) {
    throw std::invalid_argument("encodePng: the pixels do not match the size");
  }
  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) throw std::runtime_error("encodePng: out of memory");
  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = 8;
  ihdr.color_type = colourType;
  int err = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  // Speed over size: screen images are mostly runs of one colour, which the "up" filter and
  // run-length matching at the lowest level already shrink well. The adaptive filter choice at
  // the default level took four times as long for a file about a tenth smaller.
  if (err == 0) err = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
  if (err == 0) err = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
  if (err == 0) err = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, Z_RLE);
  if (err == 0) err = spng_set_ihdr(ctx.get(), &ihdr);
  if (err == 0) {
    err = spng_encode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG,
                            SPNG_ENCODE_FINALIZE);
  }
  size_t length = 0;
  std::unique_ptr<void, decltype(&std::free)> buffer(
      err == 0 ? spng_get_png_buffer(ctx.get(), &length, &err) : nullptr, &std::free);
  if (err != 0 || !buffer) {
    throw std::runtime_error(std::string("encodePng: ") + spng_strerror(err));
  }
  return std::string(static_cast<const char*>(buffer.get()), length);
}

}  // namespace

std::string encodePng(std::uint32_t width, std::uint32_t height,
                      const std::vector<std::uint8_t>& rgba) {
  return encode(width, height, rgba, 4, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
}

std::string encodeRgbPng(std::uint32_t width, std::uint32_t height,
                         const std::vector<std::uint8_t>& rgb) {
  return encode(width, height, rgb, 3, SPNG_COLOR_TYPE_TRUECOLOR);
}

}  // namespace corvane
