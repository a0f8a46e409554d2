#include "platform/PosixProcess.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace corvane {
namespace {

std::optional<std::string> resolvedPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace

std::string posixExecutablePath(const std::string& argv0) {
  // Linux names the running image under /proc; other systems fall back to the command line.
  if (auto path = resolvedPath("/proc/self/exe")) return *path;
  return argv0;
}

std::optional<std::string> posixPidPath(Pid pid) {
  if (pid <= 0) return std::nullopt;
  return resolvedPath("/proc/" + std::to_string(pid) + "/exe");
}

std::string posixTemporaryDirectory() {
  std::string dir = "/tmp/";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
    struct stat st {};
    if (stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) dir = tmp;
  }
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace corvane
