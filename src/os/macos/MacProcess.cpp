#include <libproc.h>
#include <unistd.h>

#include <vector>

#include "os/SystemProcess.hpp"

namespace corvane::os {

std::optional<std::string> pidPath(Pid pid) {
  if (pid <= 0) return std::nullopt;
  std::vector<char> buffer(PROC_PIDPATHINFO_MAXSIZE);
  const int length = proc_pidpath(pid, buffer.data(), static_cast<uint32_t>(buffer.size()));
  if (length <= 0) return std::nullopt;
  const std::string path(buffer.data(), static_cast<size_t>(length));
  // Resolved like our own executable's path, so the two compare equal for this process.
  return resolvedPath(path).value_or(path);
}

std::string temporaryDirectory() {
  // The user's private temporary directory under /var/folders, as Foundation reports it.
  const size_t needed = confstr(_CS_DARWIN_USER_TEMP_DIR, nullptr, 0);
  if (needed > 1) {
    std::vector<char> buffer(needed);
    if (confstr(_CS_DARWIN_USER_TEMP_DIR, buffer.data(), buffer.size()) == needed) {
      std::string dir(buffer.data());
      if (dir.back() != '/') dir += '/';
      return dir;
    }
  }
  return temporaryDirectoryFromEnvironment();
}

}  // namespace corvane::os
