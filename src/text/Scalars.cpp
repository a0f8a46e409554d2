#include "text/Scalars.hpp"

#include <utf8proc.h>

namespace corvane::text {

namespace {

// The byte length of the scalar at the front of `text`; 1 for a malformed byte.
size_t frontLength(std::string_view text) {
  utf8proc_int32_t cp = 0;
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                  static_cast<utf8proc_ssize_t>(text.size()), &cp);
  return n <= 0 ? 1 : static_cast<size_t>(n);
}

}  // namespace

size_t scalarCount(std::string_view text) {
  size_t count = 0;
  for (; !text.empty(); ++count) text.remove_prefix(frontLength(text));
  return count;
}

std::vector<std::string> scalarsOf(std::string_view text) {
  std::vector<std::string> scalars;
  while (!text.empty()) {
    utf8proc_int32_t cp = 0;
    const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                    static_cast<utf8proc_ssize_t>(text.size()), &cp);
    if (n <= 0) {
      scalars.emplace_back("\xEF\xBF\xBD");
      text.remove_prefix(1);
      continue;
    }
    scalars.emplace_back(text.substr(0, static_cast<size_t>(n)));
    text.remove_prefix(static_cast<size_t>(n));
  }
  return scalars;
}

}  // namespace corvane::text
