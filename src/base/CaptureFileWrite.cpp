#include "base/CaptureFileWrite.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/WriteAll.hpp"

namespace corvane {

int writeCaptureFile(const std::string& path, std::string_view bytes) {
  // No O_TRUNC: what is at the path is looked at before anything of it is changed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
  } else if (info.st_nlink != 1) {
    error = EMLINK;
  } else if (::ftruncate(fd, 0) != 0 || !writeAll(fd, bytes)) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace corvane
