#pragma once
// A colour as captures draw it: 8 bits per channel, always opaque.

#include <cstdint>

namespace corvane::sim {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace corvane::sim
