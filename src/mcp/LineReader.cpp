#include "mcp/LineReader.hpp"

#include <unistd.h>

#include <cerrno>

namespace corvane {

bool LineReader::fill() {
  // Drop consumed lines before reading more, so the buffer holds at most one partial line.
  buffer_.erase(0, start_);
  scanned_ -= start_;
  start_ = 0;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

bool LineReader::skipRestOfLine() {
  for (;;) {
    const size_t newline = buffer_.find('\n', start_);
    if (newline != std::string::npos) {
      start_ = scanned_ = newline + 1;
      return true;
    }
    buffer_.clear();
    start_ = scanned_ = 0;
    if (!fill()) return false;
  }
}

std::optional<LineReader::Line> LineReader::next() {
  for (;;) {
    const size_t newline = buffer_.find('\n', scanned_);
    if (newline != std::string::npos) {
      size_t end = newline;
      if (end > start_ && buffer_[end - 1] == '\r') --end;
      // The terminator does not count: a line of exactly the limit is still read.
      if (end - start_ > maxLineBytes_) {
        start_ = scanned_ = newline + 1;
        return Line{{}, true};
      }
      Line line{buffer_.substr(start_, end - start_), false};
      start_ = scanned_ = newline + 1;
      return line;
    }
    scanned_ = buffer_.size();
    if (ended_) {
      if (start_ == buffer_.size()) return std::nullopt;
      const bool tooLong = buffer_.size() - start_ > maxLineBytes_;
      Line line{tooLong ? std::string() : buffer_.substr(start_), tooLong};
      start_ = scanned_ = buffer_.size();
      return line;
    }
    // One CR may still be waiting for its LF, so the limit is passed only beyond that byte.
    if (buffer_.size() - start_ > maxLineBytes_ + 1) {
      ended_ = !skipRestOfLine();
      return Line{{}, true};
    }
    if (!fill()) ended_ = true;
  }
}

}  // namespace corvane
