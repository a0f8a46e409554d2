#include "base/Environment.hpp"

#include <string_view>

#ifdef __APPLE__
// On a Mac only a complete program sees `environ`; the setup window's module is a loadable
// bundle, so it asks the C library for the block.
#include <crt_externs.h>
#else
extern char** environ;
#endif

namespace corvane {

char** environmentBlock() {
#ifdef __APPLE__
  return *_NSGetEnviron();
#else
  return environ;
#endif
}

Environment environmentSnapshot() {
  Environment env;
  for (char** entry = environmentBlock(); entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    env.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
  }
  return env;
}

std::optional<std::string> environmentValue(std::string_view name) {
  for (char** entry = environmentBlock(); entry && *entry; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=')
      return std::string(text.substr(name.size() + 1));
  }
  return std::nullopt;
}

}  // namespace corvane
