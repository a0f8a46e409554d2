#include "platform/wayland/WaylandHeldRecord.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "base/WriteAll.hpp"
#include "os/linux/ProcFs.hpp"
#include "text/Numbers.hpp"

namespace corvane::wayland {
namespace {

// Larger than any record this program writes.
constexpr off_t MAX_RECORD_BYTES = 4096;

std::optional<unsigned long> pidOfRecord(std::string_view name) {
  return text::pidAfterPrefix(name, HELD_RECORD_PREFIX);
}

// The text of a record that is this user's own regular file; none otherwise.
std::optional<std::string> readRecord(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      st.st_size <= MAX_RECORD_BYTES) {
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    if (read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) text = bytes;
  }
  close(fd);
  return text;
}

}  // namespace

void WaylandHeldRecord::write(const std::set<std::uint32_t>& buttons) {
  if (runtimeDir_.empty() || buttons == written_) return;
  const std::string path = runtimeDir_ + "/" + HELD_RECORD_PREFIX + std::to_string(getpid());
  written_ = buttons;
  if (buttons.empty()) {
    unlink(path.c_str());
    return;
  }
  std::string text = "display " + displayName_ + "\n";
  for (const std::uint32_t code : buttons) text += "button " + std::to_string(code) + "\n";
  // Whole or not at all: a run killed while writing leaves the record before.
  const std::string fresh = path + ".new";
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const bool written = writeAll(fd, text);
  close(fd);
  if (!written || rename(fresh.c_str(), path.c_str()) != 0) unlink(fresh.c_str());
}

WaylandHeldRecord::Abandoned WaylandHeldRecord::takeAbandoned() const {
  Abandoned abandoned;
  if (runtimeDir_.empty()) return abandoned;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(runtimeDir_.c_str()), closedir);
  if (!dir) return abandoned;
  const auto self = static_cast<unsigned long>(getpid());
  std::vector<std::pair<std::string, unsigned long>> records;
  while (const dirent* entry = readdir(dir.get())) {
    const auto pid = pidOfRecord(entry->d_name);
    // Our own pid is a dead run's that came round again: we have pressed nothing yet.
    if (!pid || (*pid != self && os::processRuns(static_cast<Pid>(*pid)))) continue;
    records.emplace_back(runtimeDir_ + "/" + entry->d_name, *pid);
  }
  for (const auto& [path, pid] : records) {
    const auto text = readRecord(path);
    if (!text) continue;
    std::istringstream lines(*text);
    std::string line;
    if (!std::getline(lines, line) || line != "display " + displayName_) continue;
    std::set<std::uint32_t> buttons;
    while (std::getline(lines, line)) {
      std::uint32_t code = 0;
      const std::string_view number = std::string_view(line).substr(std::min<std::size_t>(line.size(), 7));
      const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), code);
      // Linux input's button codes: BTN_MISC (0x100) to BTN_GEAR_UP (0x151).
      if (line.starts_with("button ") && error == std::errc() && end == number.data() + number.size() &&
          code >= 0x100 && code <= 0x151) {
        buttons.insert(code);
      }
    }
    unlink(path.c_str());
    abandoned.pids.push_back(pid);
    abandoned.buttons.insert(buttons.begin(), buttons.end());
  }
  return abandoned;
}

}  // namespace corvane::wayland
