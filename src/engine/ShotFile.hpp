#pragma once
// The temporary file one capture writes to: a name nobody can predict, created empty and
// private before the capture command runs, read back only when it is still a regular file of a
// sane size, and removed when this object goes, whatever happened in between.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace corvane {

// 256 MB: many times a full capture of the largest screen.
inline constexpr std::uint64_t MAX_SHOT_BYTES = std::uint64_t{256} << 20;

class ShotFile {
 public:
  // Creates "<directory>cvmcp-shot-<UUID>.png" (`directory` ends with "/"), mode 0600, never
  // through a symbolic link and never over an existing file: a taken name is retried with a
  // new UUID a few times. Throws ToolError naming the directory when no file can be created.
  // `freshUuid` is there for tests that need to know the names in advance.
  explicit ShotFile(const std::string& directory,
                    const std::function<std::string()>& freshUuid = {});
  ~ShotFile();
  ShotFile(const ShotFile&) = delete;
  ShotFile& operator=(const ShotFile&) = delete;

  const std::string& path() const { return path_; }

  // The file's bytes; no value when it no longer exists. Throws ToolError when the path is not
  // a regular file any more (a link or anything else put in its place), when it holds more than
  // `maxBytes`, or when it cannot be read.
  std::optional<std::string> read(std::uint64_t maxBytes = MAX_SHOT_BYTES) const;

 private:
  std::string path_;
};

}  // namespace corvane
