#include "platform/Png.hpp"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "platform/png/BigEndian.hpp"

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

std::optional<RgbImage> decodePngRgb(std::string_view bytes) {
  Context ctx(spng_ctx_new(0));
  spng_ihdr ihdr{};
  size_t size = 0;
  if (!ctx || spng_set_image_limits(ctx.get(), MAX_SIDE, MAX_SIDE) != 0 ||
      spng_set_chunk_limits(ctx.get(), MAX_CHUNK, MAX_CHUNK) != 0 ||
      spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0 ||
      spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &size) != 0) {
    return std::nullopt;
  }
  try {
    RgbImage image{{ihdr.width, ihdr.height}, std::vector<std::uint8_t>(size)};
    if (spng_decode_image(ctx.get(), image.rgb.data(), size, SPNG_FMT_RGB8, 0) != 0) return std::nullopt;
    return image;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

namespace {

// One chunk: length, type, data and the CRC of type and data.
void appendChunk(std::string& out, const char type[4], std::string_view data) {
  appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.append(type, 4);
  out.append(data);
  const auto* checked = reinterpret_cast<const Bytef*>(out.data() + typeAt);
  appendBigEndian(out, static_cast<std::uint32_t>(crc32_z(0, checked, 4 + data.size())));
}

// Each row prefixed with its filter type, 2 ("up"): the difference to the byte above, which
// turns the vertical runs of screen images into runs of zeros. The first row's "above" is zero.
// Left uninitialised until written: clearing it first would be one more pass over every byte.
std::unique_ptr<std::uint8_t[]> upFiltered(const std::uint8_t* pixels, std::uint32_t height,
                                           std::size_t rowBytes) {
  auto out = std::make_unique_for_overwrite<std::uint8_t[]>(height * (rowBytes + 1));
  std::uint8_t* o = out.get();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + y * rowBytes;
    *o++ = 2;
    if (y == 0) {
      std::copy(row, row + rowBytes, o);
    } else {
      const std::uint8_t* above = row - rowBytes;
      for (std::size_t i = 0; i < rowBytes; ++i) o[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    }
    o += rowBytes;
  }
  return out;
}

std::string encode(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                   std::size_t channels, std::uint8_t colourType, const PngOptions& options) {
  if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE ||
      pixels.size() != static_cast<std::size_t>(width) * height * channels) {
    throw std::invalid_argument("encodePng: the pixels do not match the size");
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * channels;
  const std::size_t filteredSize = height * (rowBytes + 1);
  const auto filtered = upFiltered(pixels.data(), height, rowBytes);
  const unsigned strips = options.strips ? options.strips : defaultStripCount(filteredSize);
  const std::string stream =
      zlibStream(filtered.get(), filteredSize, rowBytes + 1, options.deflater, strips);

  std::string header;
  appendBigEndian(header, width);
  appendBigEndian(header, height);
  // Bit depth 8, the colour type, then deflate, adaptive filtering and no interlacing (all 0).
  header += static_cast<char>(8);
  header += static_cast<char>(colourType);
  header.append(3, '\0');

  std::string png("\x89PNG\r\n\x1a\n", 8);
  png.reserve(stream.size() + 64);
  appendChunk(png, "IHDR", header);
  // A chunk holds at most 2^31 - 1 bytes; one is plenty for any screen, but the rule is kept.
  constexpr std::size_t MAX_CHUNK_DATA = 1u << 30;
  for (std::size_t at = 0; at < stream.size(); at += MAX_CHUNK_DATA) {
    appendChunk(png, "IDAT", std::string_view(stream).substr(at, MAX_CHUNK_DATA));
  }
  appendChunk(png, "IEND", {});
  return png;
}

}  // namespace

std::string encodePng(std::uint32_t width, std::uint32_t height,
                      const std::vector<std::uint8_t>& rgba, const PngOptions& options) {
  return encode(width, height, rgba, 4, 6, options);
}

std::string encodeRgbPng(std::uint32_t width, std::uint32_t height,
                         const std::vector<std::uint8_t>& rgb, const PngOptions& options) {
  return encode(width, height, rgb, 3, 2, options);
}

}  // namespace corvane
