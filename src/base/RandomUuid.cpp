#include "base/RandomUuid.hpp"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <random>

namespace corvane {

std::string randomUuid() {
  std::array<std::uint8_t, 16> bytes{};
  // getentropy exists on Linux and macOS alike; random_device covers a system where it fails.
  if (::getentropy(bytes.data(), bytes.size()) != 0) {
    std::random_device device;
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(device());
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += HEX[bytes[i] >> 4];
    text += HEX[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace corvane
