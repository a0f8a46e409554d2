#include "text/Base64.hpp"

#include <array>
#include <cstdint>

namespace corvane::text {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t INVALID = 0xFF;

constexpr std::array<std::uint8_t, 256> decodingTable() {
  std::array<std::uint8_t, 256> table{};
  table.fill(INVALID);
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(ALPHABET[i])] = i;
  return table;
}
constexpr auto DECODING = decodingTable();

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t whole = bytes.size() / 3 * 3;
  char* at = out.data();
  for (size_t i = 0; i < whole; i += 3) {
    const std::uint32_t group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    at[0] = ALPHABET[group >> 18];
    at[1] = ALPHABET[(group >> 12) & 0x3F];
    at[2] = ALPHABET[(group >> 6) & 0x3F];
    at[3] = ALPHABET[group & 0x3F];
    at += 4;
  }
  const size_t rest = bytes.size() - whole;
  if (rest > 0) {
    const std::uint32_t group = (in[whole] << 16) | (rest == 2 ? in[whole + 1] << 8 : 0);
    at[0] = ALPHABET[group >> 18];
    at[1] = ALPHABET[(group >> 12) & 0x3F];
    if (rest == 2) at[2] = ALPHABET[(group >> 6) & 0x3F];
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const size_t digits = last ? 4 - padding : 4;
    std::uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      std::uint32_t value = 0;
      if (k < digits) {
        value = DECODING[static_cast<unsigned char>(text[i + k])];
        if (value == INVALID) return std::nullopt;
      }
      group = (group << 6) | value;
    }
    out += static_cast<char>(group >> 16);
    if (digits > 2) out += static_cast<char>((group >> 8) & 0xFF);
    if (digits > 3) out += static_cast<char>(group & 0xFF);
    // The bits the padding stands for must be zero, so each text has one decoding only.
    if ((digits == 2 && (group & 0xFFFF) != 0) || (digits == 3 && (group & 0xFF) != 0)) {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace corvane::text
