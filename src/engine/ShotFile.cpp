#include "engine/ShotFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/RandomUuid.hpp"
#include "base/ToolError.hpp"

namespace corvane {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string unreadable(const std::string& path, const std::string& why) {
  return "The capture file " + path + " could not be read: " + why + ".";
}

}  // namespace

std::string diskFullMessage(const std::string& directory) {
  return "The capture could not be saved because the disk that holds the temporary folder " +
         directory + " is full; free some space there and try again.";
}

ShotFile::ShotFile(const std::string& directory) {
  const auto refuse = [&](int error) {
    if (error == ENOSPC || error == EDQUOT) return ToolError(diskFullMessage(directory));
    return ToolError("Cannot create a temporary file for the capture in " + directory + ": " +
                     std::strerror(error) + ".");
  };
  std::string pattern = directory + "cvmcp-shot-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw refuse(errno);
  folder_ = pattern;
  path_ = folder_ + "/cvmcp-shot-" + randomUuid() + ".png";
  const int fd = ::open(path_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int error = errno;
    ::rmdir(folder_.c_str());
    throw refuse(error);
  }
  ::close(fd);
}

ShotFile::~ShotFile() {
  // Nothing can be done about a file that will not go; the next capture uses another folder.
  ::unlink(path_.c_str());
  if (::rmdir(folder_.c_str()) != 0 && errno == ENOTEMPTY) {
    // Whatever else the capture command left in the folder is ours too; remove_all follows no
    // links.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

bool ShotFile::diskNearlyFull() const {
  // Less than this is no room for a screenful of PNG.
  constexpr std::uint64_t ROOM_FOR_A_SHOT = std::uint64_t{1} << 20;
  struct statvfs disk {};
  if (::statvfs(folder_.c_str(), &disk) != 0) return false;
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < ROOM_FOR_A_SHOT;
}

std::optional<std::string> ShotFile::read(std::uint64_t maxBytes) const {
  // O_NONBLOCK: a FIFO put in the file's place must not hang the open; fstat refuses it next.
  Descriptor fd(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) throw ToolError(unreadable(path_, "it is a symbolic link"));
    throw ToolError(unreadable(path_, std::strerror(errno)));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw ToolError(unreadable(path_, std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) throw ToolError(unreadable(path_, "it is not a regular file"));
  const auto tooLarge = [&](std::uint64_t size) {
    return ToolError("screencapture produced " + std::to_string(size) + " bytes, more than the " +
                     std::to_string(maxBytes) + " a capture may have.");
  };
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) throw tooLarge(st.st_size);

  // Read straight into the result; one byte of room beyond the size shows a file still growing.
  std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > maxBytes) throw tooLarge(bytes.size());
      bytes.resize(bytes.size() * 2);
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ToolError(unreadable(path_, std::strerror(errno)));
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  if (filled > maxBytes) throw tooLarge(filled);
  bytes.resize(filled);
  return bytes;
}

}  // namespace corvane
