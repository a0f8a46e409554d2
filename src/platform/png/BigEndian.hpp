#pragma once
// PNG and zlib write their numbers most significant byte first.

#include <cstdint>
#include <string>

namespace corvane {

inline void appendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

}  // namespace corvane
