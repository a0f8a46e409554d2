#include "clients/ConfigFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "mcp/Log.hpp"

namespace corvane {
namespace {

constexpr mode_t NEW_FILE_MODE = 0600;
constexpr int MAX_SYMLINK_HOPS = 40;  // the kernel's own limit for one lookup

[[noreturn]] void throwErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Closes on scope exit; keeps error paths from leaking descriptors.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded (a deferred write error shows up here).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file that a write to `path` should replace: `path` itself, or the end of its chain of
// symbolic links (which may not exist yet). Renaming over the link itself would turn it into a
// plain file and cut it off from the place the user keeps the real one.
std::string writeTarget(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < MAX_SYMLINK_HOPS; ++hop) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = readlink(current.c_str(), link.data(), link.size());
    if (n < 0) throwErrno(errno, "cannot read the link " + current);
    link.resize(static_cast<size_t>(n));
    current = link.starts_with('/') ? link : parentOf(current) + "/" + link;
  }
  throwErrno(ELOOP, "cannot follow the links at " + path);
}

bool writeAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Creates a new file next to `target` with exactly `mode`, so the new text is never readable by
// anyone the old file did not allow. O_EXCL keeps an existing file or link from being reused.
std::pair<FileDescriptor, std::string> createTemporaryBeside(const std::string& target,
                                                             mode_t mode) {
  std::random_device entropy;
  std::mt19937_64 random(static_cast<std::mt19937_64::result_type>(entropy()) << 32 | entropy());
  const std::string directory = parentOf(target);
  const std::string prefix = directory + "/." + fileNameOf(target) + ".corvane-mcp-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + std::to_string(random() % 1000000000);
    FileDescriptor fd(open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() >= 0) {
      // The umask may have taken bits away; put back exactly what the old file had.
      if (fchmod(fd.get(), mode) != 0) {
        const int error = errno;
        unlink(candidate.c_str());
        throwErrno(error, "cannot set the permissions of " + candidate);
      }
      return {std::move(fd), candidate};
    }
    if (errno != EEXIST) throwErrno(errno, "cannot create a file in " + directory);
  }
  throwErrno(EEXIST, "cannot create a file in " + directory);
}

// Makes the rename itself durable. Runs after the file was replaced, so a failure here (some
// file systems cannot flush a directory) is not reported: the change has been made either way.
void syncDirectory(const std::string& directory) {
  FileDescriptor fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) fsync(fd.get());
}

// Gives the new file the old one's owner when running with the rights to do so (sudo): the app
// reads the file as that user, and a 0600 file that changed hands would lock it out. Without
// those rights the file becomes ours, as after any editor's save.
void keepOwner(int fd, const struct stat& old) {
  if (old.st_uid == geteuid() && old.st_gid == getegid()) return;
  if (fchown(fd, old.st_uid, old.st_gid) != 0) return;
}

}  // namespace

bool pathExists(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

std::string readFileBytes(const std::string& path) {
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throwErrno(errno, "cannot read " + path);
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwErrno(errno, "cannot read " + path);
    }
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

std::string fileNameOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string backupPathOf(std::string_view path) {
  return std::string(path) + ".corvane-mcp-backup";
}

void backup(const std::string& path) {
  if (!pathExists(path)) return;
  const std::string backupPath = backupPathOf(path);
  // Removing first also removes a link planted at the backup path; O_EXCL below then refuses
  // to write anywhere but a fresh file.
  unlink(backupPath.c_str());
  try {
    const std::string bytes = readFileBytes(path);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return;
    const mode_t mode = st.st_mode & 07777;
    FileDescriptor fd(
        open(backupPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777));
    if (fd.get() < 0) return;
    bool written = fchmod(fd.get(), mode & 0777) == 0 && writeAllTo(fd.get(), bytes);
    written = fsync(fd.get()) == 0 && written;
    if (!fd.close() || !written) unlink(backupPath.c_str());
  } catch (const std::system_error&) {
    // Unreadable source: there is nothing to keep, and the change itself may still succeed.
  }
}

void writeAtomically(std::string_view text, const std::string& path) {
  std::error_code created;
  std::filesystem::create_directories(parentOf(path), created);
  if (created) throw std::system_error(created, "cannot create the folder " + parentOf(path));

  backup(path);

  const std::string target = writeTarget(path);
  mode_t mode = NEW_FILE_MODE;
  struct stat old {};
  const bool replacing = stat(target.c_str(), &old) == 0;
  if (replacing) mode = old.st_mode & 0777;
  if (!replacing) {
    // A link to a place that does not exist yet: make the folder it points into.
    std::filesystem::create_directories(parentOf(target), created);
    if (created) throw std::system_error(created, "cannot create the folder " + parentOf(target));
  }

  auto [fd, temporary] = createTemporaryBeside(target, mode);
  // An init-capture: clang before 16 cannot capture a structured binding by name.
  const auto fail = [&temporary = temporary](int error, const std::string& what) {
    unlink(temporary.c_str());
    throwErrno(error, what);
  };
  if (replacing) keepOwner(fd.get(), old);
  if (!writeAllTo(fd.get(), text)) fail(errno, "cannot write " + temporary);
  if (fsync(fd.get()) != 0) fail(errno, "cannot write " + temporary);
  if (!fd.close()) fail(errno, "cannot write " + temporary);
  if (rename(temporary.c_str(), target.c_str()) != 0) fail(errno, "cannot replace " + target);
  syncDirectory(parentOf(target));
}

}  // namespace corvane
