#pragma once
// The compressed part of a PNG: a zlib stream of the filtered rows, made by ISA-L's deflate when
// the build has it (several times faster than zlib on screen images at a similar size) and by
// zlib otherwise. A large image is cut into horizontal strips compressed on separate threads:
// each strip's deflate output ends on a byte boundary, so the strips join into one stream.

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

enum class PngDeflater { isal, zlib };

// Whether this build can use `deflater`; zlib always, ISA-L when it was found at build time.
bool pngDeflaterAvailable(PngDeflater deflater);
// The fastest deflater this build has.
PngDeflater bestPngDeflater();
// "ISA-L" or "zlib", for the benchmarks and the verbose version text.
const char* pngDeflaterName(PngDeflater deflater);

// How many strips an image of `bytes` filtered bytes is cut into by default: one per core, but
// no strip smaller than what a thread start is worth.
unsigned defaultStripCount(std::size_t bytes);

// The zlib stream (header, deflate data, Adler-32) of `size` bytes at `data`, cut into `strips`
// pieces of whole rows of `rowBytes` each (at least 1, at most one per row). Throws
// std::invalid_argument for a deflater this build lacks, std::runtime_error when it fails.
std::string zlibStream(const std::uint8_t* data, std::size_t size, std::size_t rowBytes,
                       PngDeflater deflater, unsigned strips);

}  // namespace corvane
