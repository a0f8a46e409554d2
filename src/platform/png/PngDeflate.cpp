#include "platform/png/PngDeflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <future>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef CORVANE_HAS_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include "platform/png/BigEndian.hpp"

namespace corvane {
namespace {

// Below this a strip's deflate is shorter than starting a thread for it is worth.
constexpr std::size_t MIN_STRIP_BYTES = 256u << 10;

// One strip's raw deflate output, ending on a byte boundary (the last with the final block).
// The buffer is allocated by the calling thread and left uninitialised: only the pages the
// output reaches are ever touched, and memory freed by short-lived threads' arenas would come
// back as fresh pages, each a page fault, on every capture.
struct Strip {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  std::unique_ptr<std::uint8_t[]> out;
  std::size_t written = 0;
  std::uint32_t adler = 1;
};

#ifdef CORVANE_HAS_ISAL
// Stored blocks bound the output: the input plus a few bytes per 64 KiB block.
std::size_t isalBound(std::size_t size) { return size + size / 1024 + 1024; }

void isalStrip(Strip& strip, bool last) {
  if (strip.capacity > std::numeric_limits<std::uint32_t>::max()) {
    throw std::runtime_error("the image is too large to compress");
  }
  const auto levelBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(ISAL_DEF_LVL1_DEFAULT);
  isal_zstream stream;
  isal_deflate_stateless_init(&stream);
  stream.level = 1;
  stream.level_buf = levelBuffer.get();
  stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
  stream.next_in = const_cast<std::uint8_t*>(strip.data);
  stream.avail_in = static_cast<std::uint32_t>(strip.size);
  stream.next_out = strip.out.get();
  stream.avail_out = static_cast<std::uint32_t>(strip.capacity);
  // A full flush ends the strip on a byte boundary without the final-block bit, so the next
  // strip's blocks can follow it directly.
  stream.end_of_stream = last ? 1 : 0;
  stream.flush = last ? NO_FLUSH : FULL_FLUSH;
  if (const int status = isal_deflate_stateless(&stream); status != COMP_OK) {
    throw std::runtime_error("ISA-L deflate failed (" + std::to_string(status) + ")");
  }
  strip.written = stream.total_out;
  strip.adler = isal_adler32(1, strip.data, strip.size);
}
#endif

// deflateBound for our settings, plus the few bytes of a full flush's empty block.
std::size_t zlibBound(std::size_t size) {
  return size + (size >> 12) + (size >> 14) + (size >> 25) + 13 + 16;
}

void zlibStrip(Strip& strip, bool last) {
  z_stream stream{};
  // Raw deflate (negative window bits): the zlib header and checksum are written once, around
  // all strips. Level 1 with run-length matching suits screen images, mostly runs of a colour.
  if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) {
    throw std::runtime_error("zlib deflate could not start");
  }
  stream.next_in = const_cast<Bytef*>(strip.data);
  stream.avail_in = static_cast<uInt>(strip.size);
  stream.next_out = strip.out.get();
  stream.avail_out = static_cast<uInt>(strip.capacity);
  const int status = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
  const bool done = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_in == 0;
  strip.written = stream.total_out;
  deflateEnd(&stream);
  if (!done) throw std::runtime_error("zlib deflate failed (" + std::to_string(status) + ")");
  strip.adler = static_cast<std::uint32_t>(adler32(1, strip.data, static_cast<uInt>(strip.size)));
}

std::size_t boundOf(PngDeflater deflater, std::size_t size) {
#ifdef CORVANE_HAS_ISAL
  if (deflater == PngDeflater::isal) return isalBound(size);
#endif
  (void)deflater;
  return zlibBound(size);
}

void deflateStrip(PngDeflater deflater, Strip& strip, bool last) {
#ifdef CORVANE_HAS_ISAL
  if (deflater == PngDeflater::isal) return isalStrip(strip, last);
#endif
  zlibStrip(strip, last);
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
  std::vector<Strip> pieces(count);
  for (std::size_t i = 0; i < count; ++i) {
    Strip& strip = pieces[i];
    const std::size_t first = i * rows / count;
    strip.data = data + first * rowBytes;
    strip.size = ((i + 1) * rows / count - first) * rowBytes;
    strip.capacity = boundOf(deflater, strip.size);
    strip.out = std::make_unique_for_overwrite<std::uint8_t[]>(strip.capacity);
  }
  // This thread compresses the first strip while the others run.
  std::vector<std::future<void>> others;
  for (std::size_t i = 1; i < count; ++i) {
    others.push_back(std::async(std::launch::async, [&, i] { deflateStrip(deflater, pieces[i], i + 1 == count); }));
  }
  deflateStrip(deflater, pieces[0], count == 1);
  for (auto& other : others) other.get();

  std::size_t total = 6;
  for (const Strip& strip : pieces) total += strip.written;
  std::string out;
  out.reserve(total);
  // CMF 0x78: deflate with a 32 KiB window; FLG 0x01: the fastest level, no dictionary, and
  // 0x7801 divisible by 31 as the header check requires.
  out += "\x78\x01";
  std::uint32_t adler = 1;
  for (const Strip& strip : pieces) {
    out.append(reinterpret_cast<const char*>(strip.out.get()), strip.written);
    adler = static_cast<std::uint32_t>(adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.size)));
  }
  appendBigEndian(out, adler);
  return out;
}

}  // namespace corvane
