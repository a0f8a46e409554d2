#include "os/SystemProcess.hpp"

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "base/Environment.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace corvane::os {
namespace {

std::vector<char*> cStrings(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (const auto& t : texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

// The spawn attributes with their destruction tied to scope.
class SpawnAttributes {
 public:
  SpawnAttributes() { error_ = posix_spawnattr_init(&attr_); }
  ~SpawnAttributes() {
    if (error_ == 0) posix_spawnattr_destroy(&attr_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  int initError() const { return error_; }
  posix_spawnattr_t& get() { return attr_; }

 private:
  posix_spawnattr_t attr_{};
  int error_ = 0;
};

int cleanSignals(posix_spawnattr_t& attr) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : TERMINATION_SIGNALS) sigaddset(&defaults, sig);
  sigaddset(&defaults, SIGPIPE);
  if (int rc = posix_spawnattr_setsigmask(&attr, &none)) return rc;
  if (int rc = posix_spawnattr_setsigdefault(&attr, &defaults)) return rc;
  return posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

SpawnResult spawnProgram(const std::string& path, const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         const std::function<int(posix_spawnattr_t&)>& configure,
                         const posix_spawn_file_actions_t* fileActions) {
  SpawnResult result;
  SpawnAttributes attributes;
  if ((result.error = attributes.initError()) != 0) return result;
  if ((result.error = cleanSignals(attributes.get())) != 0) return result;
  if (configure && (result.error = configure(attributes.get())) != 0) return result;
  std::vector<char*> cargv = cStrings(argv);
  std::vector<char*> cenv = cStrings(environment);
  pid_t child = -1;
  result.error =
      posix_spawn(&child, path.c_str(), fileActions, &attributes.get(), cargv.data(), cenv.data());
  if (result.error == 0) result.pid = child;
  return result;
}

std::optional<std::string> resolvedPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::string temporaryDirectoryFromEnvironment() {
  std::string dir = "/tmp/";
  if (const auto tmp = environmentValue("TMPDIR"); tmp && !tmp->empty()) {
    struct stat st {};
    if (stat(tmp->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) dir = *tmp;
  }
  if (dir.back() != '/') dir += '/';
  return dir;
}

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : TERMINATION_SIGNALS) sigaddset(&set, sig);
  return set;
}

void keepLargeBlocks() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

}  // namespace corvane::os
