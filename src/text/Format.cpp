#include "text/Format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace corvane::text {

std::string fixed0(double value) {
  char text[400];  // the longest double written without an exponent has 309 digits
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

std::string shortestFloat(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Plain notation within the range where it is the shorter one, exponent form outside it.
  const double magnitude = std::fabs(value);
  const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value,
                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string out(text, ec == std::errc() ? end : text);
  if (plain) {
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
  }
  return out;  // to_chars writes a sign and two digits at least: "1e+16", "1e-05"
}

std::string twoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", std::round(value * 100) / 100);
  return text;
}

}  // namespace corvane::text
