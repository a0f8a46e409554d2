#include "clients/files/ConfigFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "base/FileKind.hpp"
#include "base/WriteAll.hpp"
#include "clients/command/ClientModel.hpp"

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
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A new file beside the one it will replace; removed again unless it was renamed into place,
// so no failure (a full disk, a changed file, an exception) leaves it behind.
class TemporaryFile {
 public:
  TemporaryFile(FileDescriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
  ~TemporaryFile() {
    fd_.reset();
    if (!path_.empty()) unlink(path_.c_str());
  }
  TemporaryFile(TemporaryFile&& other) noexcept
      : fd_(std::move(other.fd_)), path_(std::exchange(other.path_, {})) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  FileDescriptor& fd() { return fd_; }
  const std::string& path() const { return path_; }
  void renamed() { path_.clear(); }

 private:
  FileDescriptor fd_;
  std::string path_;
};

std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void createFolders(const std::string& directory) {
  std::error_code created;
  std::filesystem::create_directories(directory, created);
  if (created) throw std::system_error(created, "cannot create the folder " + directory);
}

// The end of the link chain starting at `path`, without judging what is there.
std::string linkChainEnd(const std::string& path) {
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

[[noreturn]] void refuseNonFile(const std::string& path, mode_t mode) {
  struct stat own {};
  const bool isLink = lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
  const std::string what = isLink
                               ? path + " links to " + linkChainEnd(path) + ", " + fileKindOf(mode)
                               : path + " is " + fileKindOf(mode);
  throw InstallError(what + ", not a regular file, so it was left untouched.");
}

[[noreturn]] void refuseTooLarge(const std::string& path, size_t maxBytes) {
  throw InstallError(fileNameOf(path) + " is larger than " + std::to_string(maxBytes >> 20) +
                     " MB, so it was left untouched.");
}

// Creates a new file next to `target` with exactly `mode`, so the new text is never readable by
// anyone the old file did not allow. O_EXCL keeps an existing file or link from being reused.
TemporaryFile createTemporaryBeside(const std::string& target, mode_t mode) {
  std::random_device entropy;
  std::mt19937_64 random(static_cast<std::mt19937_64::result_type>(entropy()) << 32 | entropy());
  const std::string directory = parentOf(target);
  const std::string prefix = directory + "/." + fileNameOf(target) + ".corvane-mcp-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + std::to_string(random() % 1000000000);
    FileDescriptor fd(open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() >= 0) {
      TemporaryFile file(std::move(fd), candidate);
      // The umask may have taken bits away; put back exactly what the old file had.
      if (fchmod(file.fd().get(), mode) != 0)
        throwErrno(errno, "cannot set the permissions of " + candidate);
      return file;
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

// Replaces the backup of `path` with `bytes` under `mode`. Never fails: a missing backup must
// not stop the change.
void backup(const std::string& path, std::string_view bytes, mode_t mode) {
  const std::string backupPath = backupPathOf(path);
  // Removing first also removes a link planted at the backup path; O_EXCL below then refuses
  // to write anywhere but a fresh file.
  unlink(backupPath.c_str());
  FileDescriptor fd(open(backupPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (fd.get() < 0) return;
  bool written = fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), bytes);
  written = fsync(fd.get()) == 0 && written;
  if (!fd.close() || !written) unlink(backupPath.c_str());
}

}  // namespace

bool pathExists(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

std::optional<std::string> readConfigFile(const std::string& path, size_t maxBytes) {
  // Judge what is there before opening it: opening a device can have effects of its own.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throwErrno(errno, "cannot read " + path);
  }
  if (S_ISDIR(st.st_mode)) throwErrno(EISDIR, "cannot read " + path);
  if (!S_ISREG(st.st_mode)) refuseNonFile(path, st.st_mode);
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) refuseTooLarge(path, maxBytes);

  // O_NONBLOCK: should a FIFO have been put there meanwhile, the open must not wait for a writer.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throwErrno(errno, "cannot read " + path);
  }
  if (fstat(fd.get(), &st) != 0) throwErrno(errno, "cannot read " + path);
  if (!S_ISREG(st.st_mode)) refuseNonFile(path, st.st_mode);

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
    // The file may grow while it is read; never hold more than the limit.
    if (bytes.size() > maxBytes) refuseTooLarge(path, maxBytes);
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

std::string writeTarget(const std::string& path) {
  const std::string target = linkChainEnd(path);
  struct stat st {};
  if (lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return target;
    throwErrno(errno, "cannot replace " + path);
  }
  if (!S_ISREG(st.st_mode)) refuseNonFile(path, st.st_mode);
  return target;
}

bool replaceIfUnchanged(const std::string& path, std::string_view text,
                        const std::optional<std::string>& expected) {
  createFolders(parentOf(path));
  const std::string target = writeTarget(path);
  struct stat old {};
  const bool replacing = stat(target.c_str(), &old) == 0;
  const mode_t mode = replacing ? old.st_mode & 0777 : NEW_FILE_MODE;
  // A link to a place that does not exist yet: make the folder it points into.
  if (!replacing) createFolders(parentOf(target));

  if (expected) backup(path, *expected, mode);

  TemporaryFile temporary = createTemporaryBeside(target, mode);
  if (replacing) keepOwner(temporary.fd().get(), old);
  const bool written = writeAll(temporary.fd().get(), text) && fsync(temporary.fd().get()) == 0;
  if (!written || !temporary.fd().close()) throwErrno(errno, "cannot write " + path);

  // The last look before the rename: what is there must still be the file that was read, so a
  // change made meanwhile (by the app itself) is not lost, and it must still be a plain file.
  writeTarget(path);
  if (readConfigFile(path) != expected) return false;
  if (rename(temporary.path().c_str(), target.c_str()) != 0)
    throwErrno(errno, "cannot replace " + path);
  temporary.renamed();
  syncDirectory(parentOf(target));
  return true;
}

}  // namespace corvane
