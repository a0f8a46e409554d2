#include "clients/codex/TomlText.hpp"

#include <cstdio>
#include <optional>

#include "text/Unicode.hpp"

namespace corvane {
namespace {

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<char32_t> hexScalar(std::string_view digits) {
  char32_t c = 0;
  for (char d : digits) {
    c <<= 4;
    if (d >= '0' && d <= '9') c |= static_cast<char32_t>(d - '0');
    else if (d >= 'a' && d <= 'f') c |= static_cast<char32_t>(d - 'a' + 10);
    else if (d >= 'A' && d <= 'F') c |= static_cast<char32_t>(d - 'A' + 10);
    else return std::nullopt;
  }
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

// Reads a basic string whose opening quote is at value[0]. Returns the decoded text and the
// index just past the closing quote, or nothing when the string never closes.
std::optional<std::pair<std::string, size_t>> readBasicString(std::string_view value) {
  std::string out;
  for (size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') return std::pair{out, i + 1};
    if (c != '\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const char e = value[++i];
    const size_t hexLength = e == 'u' ? 4 : e == 'U' ? 8 : 0;
    if (hexLength) {
      const auto scalar = i + hexLength < value.size()
                              ? hexScalar(value.substr(i + 1, hexLength))
                              : std::nullopt;
      if (scalar) {
        appendUtf8(out, *scalar);
        i += hexLength;
        continue;
      }
    }
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'b': out += '\b'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'f': out += '\f'; break;
      case 'r': out += '\r'; break;
      case 'e': out += '\x1B'; break;
      // Not a TOML escape: keep it as written rather than guess.
      default: out += '\\'; out += e; break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string quoteTOML(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string unquoteTOML(std::string_view value) {
  const std::string_view trimmed = text::trimBlanks(value);
  if (trimmed.starts_with('"')) {
    if (auto read = readBasicString(trimmed)) return std::move(read->first);
  } else if (trimmed.starts_with('\'')) {
    // A literal string has no escapes: it ends at the next single quote.
    const size_t close = trimmed.find('\'', 1);
    if (close != std::string_view::npos) return std::string(trimmed.substr(1, close - 1));
  }
  std::string_view bare = value;
  if (const size_t comment = bare.find(" #"); comment != std::string_view::npos)
    bare = bare.substr(0, comment);
  return std::string(text::trimBlanks(bare));
}

}  // namespace corvane
