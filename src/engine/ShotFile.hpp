#pragma once
// The temporary file one capture writes to. It lives in a folder made for this capture alone
// (fresh, mode 0700), so no other user's process can put a link, a FIFO or another name of one
// of its own files where the capture writes or reads. The file is created empty and private
// before the capture command runs, read back only when it is still a regular file of a sane
// size, and the file and its folder go when this object goes, whatever happened in between.

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

// 256 MB: many times a full capture of the largest screen.
inline constexpr std::uint64_t MAX_SHOT_BYTES = std::uint64_t{256} << 20;

// The refusal for a temporary folder on a full disk; `directory` as the platform gave it.
std::string diskFullMessage(const std::string& directory);

class ShotFile {
 public:
  // Creates the folder "<directory>cvmcp-shot-XXXXXX" (`directory` ends with "/") and in it the
  // empty file "cvmcp-shot-<UUID>.png", mode 0600, never through a symbolic link. Throws
  // ToolError when either cannot be created: diskFullMessage for a full disk, otherwise a
  // sentence naming the directory and the system's reason.
  explicit ShotFile(const std::string& directory);
  ~ShotFile();
  ShotFile(const ShotFile&) = delete;
  ShotFile& operator=(const ShotFile&) = delete;

  const std::string& path() const { return path_; }
  // The private folder, without a trailing "/".
  const std::string& folder() const { return folder_; }

  // The file's bytes; no value when it no longer exists. Throws ToolError when the path is not
  // a regular file any more (a link or anything else put in its place), when it holds more than
  // `maxBytes`, or when it cannot be read. Never blocks on what it finds.
  std::optional<std::string> read(std::uint64_t maxBytes = MAX_SHOT_BYTES) const;

  // Whether the disk under the folder has (next to) no room left: the likely reason a capture
  // command that says nothing wrote nothing.
  bool diskNearlyFull() const;

 private:
  std::string folder_;
  std::string path_;
};

}  // namespace corvane
