#include "text/Unicode.hpp"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace corvane::text {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Decodes one scalar at the front of `s`; returns its length, or 0 when the bytes are malformed.
utf8proc_ssize_t decodeOne(std::string_view s, utf8proc_int32_t& cp) {
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                  static_cast<utf8proc_ssize_t>(s.size()), &cp);
  return n > 0 ? n : 0;
}

void appendScalar(std::string& out, utf8proc_int32_t cp) {
  utf8proc_uint8_t buf[4];
  const auto n = utf8proc_encode_char(cp, buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

bool isBlank(utf8proc_int32_t cp) {
  return cp == '\t' || utf8proc_category(cp) == UTF8PROC_CATEGORY_ZS;
}

bool isWhitespaceOrNewline(utf8proc_int32_t cp) {
  if (isBlank(cp)) return true;
  switch (cp) {
    case '\n': case '\v': case '\f': case '\r': case 0x85: case 0x2028: case 0x2029:
      return true;
    default:
      return false;
  }
}

template <typename Pred>
std::string_view trimIf(std::string_view text, Pred pred) {
  // Leading side: decode forward.
  while (!text.empty()) {
    utf8proc_int32_t cp = 0;
    const auto n = decodeOne(text, cp);
    if (n == 0 || !pred(cp)) break;
    text.remove_prefix(static_cast<size_t>(n));
  }
  // Trailing side: step back to the start of the last scalar.
  while (!text.empty()) {
    size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           text.size() - start < 4)
      --start;
    utf8proc_int32_t cp = 0;
    const auto n = decodeOne(text.substr(start), cp);
    if (n == 0 || static_cast<size_t>(n) != text.size() - start || !pred(cp)) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

}  // namespace

std::string repairUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    utf8proc_int32_t cp = 0;
    const auto n = decodeOne(bytes, cp);
    if (n == 0) {
      out.append(REPLACEMENT);
      bytes.remove_prefix(1);
    } else {
      out.append(bytes.substr(0, static_cast<size_t>(n)));
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }
  return out;
}

bool isValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    utf8proc_int32_t cp = 0;
    const auto n = decodeOne(bytes, cp);
    if (n == 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
  return trimIf(text, isWhitespaceOrNewline);
}

std::string_view trimBlanks(std::string_view text) { return trimIf(text, isBlank); }

std::string toLower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    utf8proc_int32_t cp = 0;
    const auto n = decodeOne(text, cp);
    if (n == 0) {
      out.append(REPLACEMENT);
      text.remove_prefix(1);
      continue;
    }
    appendScalar(out, utf8proc_tolower(cp));
    text.remove_prefix(static_cast<size_t>(n));
  }
  return out;
}

std::string normalizeNfc(std::string_view text) {
  const std::string valid = repairUtf8(text);
  // With its length given, not as a C string: a NUL is a character like any other, and the
  // text goes on after it.
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
                   static_cast<utf8proc_ssize_t>(valid.size()), &mapped,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> nfc(mapped, &std::free);
  if (length < 0 || !nfc) return valid;
  return std::string(reinterpret_cast<const char*>(nfc.get()), static_cast<size_t>(length));
}

std::optional<char32_t> singleScalar(std::string_view text) {
  utf8proc_int32_t cp = 0;
  const auto n = decodeOne(text, cp);
  if (n == 0 || static_cast<size_t>(n) != text.size()) return std::nullopt;
  return static_cast<char32_t>(cp);
}

bool isLetter(char32_t scalar) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(scalar))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

char32_t toLower(char32_t scalar) {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(scalar)));
}

char32_t toUpper(char32_t scalar) {
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(scalar)));
}

std::string encodeScalar(char32_t scalar) {
  std::string out;
  appendScalar(out, static_cast<utf8proc_int32_t>(scalar));
  return out;
}

std::vector<std::string> graphemeClusters(std::string_view text) {
  const std::string valid = repairUtf8(text);
  std::vector<std::string> clusters;
  std::string_view rest = valid;
  utf8proc_int32_t state = 0;
  utf8proc_int32_t previous = -1;
  while (!rest.empty()) {
    utf8proc_int32_t cp = 0;
    const auto n = static_cast<size_t>(decodeOne(rest, cp));
    if (previous < 0 || utf8proc_grapheme_break_stateful(previous, cp, &state))
      clusters.emplace_back();
    clusters.back().append(rest.substr(0, n));
    previous = cp;
    rest.remove_prefix(n);
  }
  return clusters;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  while (!text.empty()) {
    utf8proc_int32_t cp = 0;
    auto n = decodeOne(text, cp);
    if (n == 0) {
      cp = 0xFFFD;
      n = 1;
    }
    text.remove_prefix(static_cast<size_t>(n));
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
  }
  return out;
}

}  // namespace corvane::text
