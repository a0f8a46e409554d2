#pragma once
// Helpers the fuzz targets share: a scratch folder for the files they read and write, writing an
// input to a file, and stopping with a message when a checked property fails.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace corvane::fuzz {

// A fresh folder for this process, on a memory file system when there is one, so the files a
// target rewrites on every input cost no disk writes (the config writer syncs them). Removed at
// a normal exit; scripts/fuzz.sh puts it inside CORVANE_FUZZ_SCRATCH, which it removes itself,
// since libFuzzer does not always leave through exit().
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* parent = std::getenv("CORVANE_FUZZ_SCRATCH");
    path_ = parent && *parent ? parent
            : std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                        : "/tmp";
    path_ += "/corvane-fuzz-XXXXXX";
    if (!mkdtemp(path_.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& scratchFolder() {
  static const ScratchFolder folder;
  return folder.path();
}

// Replaces the file at `path` with `bytes`, making its folders first.
inline void writeFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  ::close(fd);
}

// A checked property does not hold: say which, and crash so libFuzzer keeps the input.
[[noreturn]] inline void violated(std::string_view target, std::string_view what) {
  std::fprintf(stderr, "%.*s: property violated: %.*s\n", static_cast<int>(target.size()),
               target.data(), static_cast<int>(what.size()), what.data());
  std::abort();
}

inline std::string_view bytesOf(const unsigned char* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace corvane::fuzz
