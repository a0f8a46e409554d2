#pragma once
// Keeps two runs of this program from editing the same configuration file at once: each holds
// an advisory lock on "<file>.corvane-mcp-lock" beside the file for its read-change-write. The
// lock file is removed again on release, so it only exists while an edit is under way.

#include <chrono>
#include <string>

namespace corvane {

class ConfigLock {
 public:
  // Waits up to `patience` for another run to finish, then throws InstallError. Throws
  // std::system_error when the lock file cannot be made (a read-only folder).
  explicit ConfigLock(const std::string& file,
                      std::chrono::milliseconds patience = std::chrono::seconds(10));
  ~ConfigLock();
  ConfigLock(const ConfigLock&) = delete;
  ConfigLock& operator=(const ConfigLock&) = delete;

  static std::string lockPathOf(const std::string& file);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace corvane
