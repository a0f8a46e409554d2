#include "engine/ShotFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/RandomUuid.hpp"
#include "mcp/Tool.hpp"

namespace corvane {
namespace {

// A clash of two random UUIDs is next to impossible; several in a row mean something else.
constexpr int CREATE_ATTEMPTS = 4;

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

ShotFile::ShotFile(const std::string& directory, const std::function<std::string()>& freshUuid) {
  int error = 0;
  for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
    const std::string path =
        directory + "cvmcp-shot-" + (freshUuid ? freshUuid() : randomUuid()) + ".png";
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      path_ = path;
      return;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  throw ToolError("Cannot create a temporary file for the capture in " + directory + ": " +
                  std::strerror(error) + ".");
}

ShotFile::~ShotFile() {
  // Nothing can be done about a file that will not go; the next capture uses another name.
  ::unlink(path_.c_str());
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
