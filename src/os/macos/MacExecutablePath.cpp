#include <mach-o/dyld.h>

#include <array>

#include "os/ExecutablePath.hpp"
#include "os/SystemProcess.hpp"

namespace corvane {

std::optional<std::string> systemExecutablePath() {
  // The loader's answer may go through symbolic links (a link on PATH, a copied bundle), so it
  // is resolved; a path longer than the buffer is none, and the caller falls back to argv[0].
  std::array<char, 4096> buffer{};
  uint32_t size = buffer.size();
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::nullopt;
  const std::string path(buffer.data());
  return os::resolvedPath(path).value_or(path);
}

}  // namespace corvane
