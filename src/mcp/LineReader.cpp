#include "mcp/LineReader.hpp"

#include <unistd.h>

#include <cerrno>

namespace corvane {

std::optional<std::string> LineReader::next() {
  for (;;) {
    const size_t newline = buffer_.find('\n', scanned_);
    if (newline != std::string::npos) {
      size_t end = newline;
      if (end > start_ && buffer_[end - 1] == '\r') --end;
      std::string line = buffer_.substr(start_, end - start_);
      start_ = scanned_ = newline + 1;
      return line;
    }
    scanned_ = buffer_.size();
    if (ended_) {
      if (start_ == buffer_.size()) return std::nullopt;
      std::string line = buffer_.substr(start_);
      start_ = scanned_ = buffer_.size();
      return line;
    }
    // Drop consumed lines before reading more, so the buffer holds at most one partial line.
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
    char chunk[65536];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      continue;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace corvane
