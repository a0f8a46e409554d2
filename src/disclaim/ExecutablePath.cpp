#include "disclaim/ExecutablePath.hpp"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

namespace corvane {
namespace {

std::string& programArgument() {
  static std::string argv0;
  return argv0;
}

}  // namespace

void rememberProgramArgument(std::string_view argv0) { programArgument() = argv0; }

std::string executablePath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  // A result that fills the buffer may have been cut short.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return programArgument();
  std::string path(buffer, static_cast<size_t>(n));
  // The kernel's link is normally resolved already; when realpath fails (the executable was
  // deleted while running) the link's own text is the best answer left.
  std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
  return resolved ? std::string(resolved.get()) : path;
}

}  // namespace corvane
