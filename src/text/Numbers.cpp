#include "text/Numbers.hpp"

#include <cctype>
#include <charconv>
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

std::optional<unsigned long> pidAfterPrefix(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  unsigned long pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end != name.data() + name.size() || pid == 0 || pid > 0x7fffffff) {
    return std::nullopt;
  }
  return pid;
}

}  // namespace corvane::text
