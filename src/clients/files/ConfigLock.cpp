#include "clients/files/ConfigLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "clients/command/ClientModel.hpp"
#include "clients/files/ConfigFile.hpp"

namespace corvane {
namespace {

constexpr auto RETRY_PAUSE = std::chrono::milliseconds(10);

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string ConfigLock::lockPathOf(const std::string& file) {
  return file + ".corvane-mcp-lock";
}

ConfigLock::ConfigLock(const std::string& file, std::chrono::milliseconds patience)
    : path_(lockPathOf(file)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    // O_NOFOLLOW: a link planted at the lock path must not make us create a file elsewhere.
    const int fd =
        open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot lock " + file);
    struct stat held {};
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      throw std::system_error(EINVAL, std::generic_category(), "cannot lock " + file);
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The previous holder removes the lock file on release; a lock on a file that is no
      // longer at the path protects nothing, so start over with the one that is there.
      struct stat there {};
      if (lstat(path_.c_str(), &there) == 0 && sameFile(held, there)) {
        fd_ = fd;
        return;
      }
      ::close(fd);
      continue;
    }
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK && error != EINTR)
      throw std::system_error(error, std::generic_category(), "cannot lock " + file);
    if (std::chrono::steady_clock::now() >= deadline)
      throw InstallError(fileNameOf(file) +
                         " is being changed by another run of CorvaneMCP, so it was left "
                         "untouched. Try again when that run has finished.");
    std::this_thread::sleep_for(RETRY_PAUSE);
  }
}

ConfigLock::~ConfigLock() {
  // Removed while still held, so a run that opens it later either finds it gone or sees that
  // the file it locked is no longer the one at the path.
  unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace corvane
