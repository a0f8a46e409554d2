#include "text/Numbers.hpp"

#include <cctype>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace corvane::text {

std::optional<double> parseDoubleC(std::string_view text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  // strtod would skip leading white space, line breaks included; a number must start at once.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  const std::string copy(text);  // strtod needs a terminated string
  char* end = nullptr;
  const double d = strtod_l(copy.c_str(), &end, cLocale);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return d;
}

}  // namespace corvane::text
