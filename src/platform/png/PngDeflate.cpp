#include "platform/png/PngDeflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <future>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef CORVANE_HAS_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace corvane {
namespace {

// Below this a strip's deflate is shorter than starting a thread for it is worth.
constexpr std::size_t MIN_STRIP_BYTES = 512u << 10;

struct Strip {
  std::string deflated;  // raw deflate, ending on a byte boundary (the last with the final block)
  std::uint32_t adler = 1;
};

#ifdef CORVANE_HAS_ISAL
Strip isalStrip(const std::uint8_t* data, std::size_t size, bool last) {
  if (size > std::numeric_limits<std::uint32_t>::max() / 2) {
    throw std::runtime_error("the image is too large to compress");
  }
  std::vector<std::uint8_t> levelBuffer(ISAL_DEF_LVL1_DEFAULT);
  // Stored blocks bound the output: the input plus a few bytes per 64 KiB block.
  std::string out(size + size / 1024 + 1024, '\0');
  isal_zstream stream;
  isal_deflate_stateless_init(&stream);
  stream.level = 1;
  stream.level_buf = levelBuffer.data();
  stream.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
  stream.next_in = const_cast<std::uint8_t*>(data);
  stream.avail_in = static_cast<std::uint32_t>(size);
  stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
  stream.avail_out = static_cast<std::uint32_t>(out.size());
  // A full flush ends the strip on a byte boundary without the final-block bit, so the next
  // strip's blocks can follow it directly.
  stream.end_of_stream = last ? 1 : 0;
  stream.flush = last ? NO_FLUSH : FULL_FLUSH;
  if (const int status = isal_deflate_stateless(&stream); status != COMP_OK) {
    throw std::runtime_error("ISA-L deflate failed (" + std::to_string(status) + ")");
  }
  out.resize(stream.total_out);
  return {std::move(out), isal_adler32(1, data, size)};
}
#endif

Strip zlibStrip(const std::uint8_t* data, std::size_t size, bool last) {
  z_stream stream{};
  // Raw deflate (negative window bits): the zlib header and checksum are written once, around
  // all strips. Level 1 with run-length matching suits screen images, mostly runs of a colour.
  if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
    throw std::runtime_error("zlib deflate could not start");
  }
  std::string out(deflateBound(&stream, size) + 16, '\0');
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
  const bool done = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_in == 0;
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (!done) throw std::runtime_error("zlib deflate failed (" + std::to_string(status) + ")");
  return {std::move(out), static_cast<std::uint32_t>(adler32(1, data, static_cast<uInt>(size)))};
}

Strip deflateStrip(PngDeflater deflater, const std::uint8_t* data, std::size_t size, bool last) {
#ifdef CORVANE_HAS_ISAL
  if (deflater == PngDeflater::isal) return isalStrip(data, size, last);
#endif
  return zlibStrip(data, size, last);
}

void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

}  // namespace

bool pngDeflaterAvailable(PngDeflater deflater) {
#ifdef CORVANE_HAS_ISAL
  (void)deflater;
  return true;
#else
  return deflater == PngDeflater::zlib;
#endif
}

PngDeflater bestPngDeflater() {
  return pngDeflaterAvailable(PngDeflater::isal) ? PngDeflater::isal : PngDeflater::zlib;
}

const char* pngDeflaterName(PngDeflater deflater) {
  return deflater == PngDeflater::isal ? "ISA-L" : "zlib";
}

unsigned defaultStripCount(std::size_t bytes) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::clamp<std::size_t>(bytes / MIN_STRIP_BYTES, 1, cores));
}

std::string zlibStream(const std::uint8_t* data, std::size_t size, std::size_t rowBytes,
                       PngDeflater deflater, unsigned strips) {
  if (!pngDeflaterAvailable(deflater)) {
    throw std::invalid_argument(std::string("this build has no ") + pngDeflaterName(deflater));
  }
  const std::size_t rows = rowBytes == 0 ? 0 : size / rowBytes;
  if (rows == 0 || rows * rowBytes != size) {
    throw std::invalid_argument("zlibStream: the data is not whole rows");
  }
  const std::size_t count = std::clamp<std::size_t>(strips, 1, rows);
  auto piece = [&](std::size_t i) {
    const std::size_t first = i * rows / count;
    const std::size_t end = (i + 1) * rows / count;
    return deflateStrip(deflater, data + first * rowBytes, (end - first) * rowBytes, i + 1 == count);
  };
  // This thread compresses the first strip while the others run.
  std::vector<std::future<Strip>> others;
  for (std::size_t i = 1; i < count; ++i) others.push_back(std::async(std::launch::async, piece, i));
  std::vector<Strip> done;
  done.push_back(piece(0));
  for (auto& other : others) done.push_back(other.get());

  std::size_t total = 6;
  for (const Strip& strip : done) total += strip.deflated.size();
  std::string out;
  out.reserve(total);
  // CMF 0x78: deflate with a 32 KiB window; FLG 0x01: the fastest level, no dictionary, and
  // 0x7801 divisible by 31 as the header check requires.
  out += "\x78\x01";
  std::uint32_t adler = 1;
  for (std::size_t i = 0; i < done.size(); ++i) {
    out += done[i].deflated;
    const std::size_t first = i * rows / count;
    const std::size_t end = (i + 1) * rows / count;
    adler = static_cast<std::uint32_t>(
        adler32_combine(adler, done[i].adler, static_cast<z_off_t>((end - first) * rowBytes)));
  }
  appendBigEndian(out, adler);
  return out;
}

}  // namespace corvane
