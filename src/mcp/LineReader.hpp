#pragma once
// Reads lines from a file descriptor without a stdio buffer in between, so that nothing is
// read ahead beyond what the kernel hands over.
//
// A line longer than the reader's limit is never held whole: its bytes are dropped as they
// arrive, and the reader reports only that it was too long. Memory stays bounded by the limit
// whatever the peer sends.

#include <cstddef>
#include <optional>
#include <string>

namespace corvane {

// The longest line the server reads; far beyond any real request (a type_text call of 2000
// four-byte characters, escaped, is under 30 KB).
inline constexpr std::size_t MAX_LINE_BYTES = 4 * 1024 * 1024;

class LineReader {
 public:
  struct Line {
    std::string text;      // without its terminator (LF or CR LF); empty when too long
    bool tooLong = false;  // the line had more than the limit's bytes and was dropped
  };

  explicit LineReader(int fd, std::size_t maxLineBytes = MAX_LINE_BYTES)
      : fd_(fd), maxLineBytes_(maxLineBytes) {}
  // The next line; no value at the end of input or on a read error. A last line without a
  // terminator is still returned.
  std::optional<Line> next();

 private:
  // Drops bytes up to and including the next line feed; false when the input ended first.
  bool skipRestOfLine();
  bool fill();  // reads more input; false at the end or on an error

  int fd_;
  std::size_t maxLineBytes_;
  std::string buffer_;
  size_t start_ = 0;    // first byte not yet returned
  size_t scanned_ = 0;  // no line feed before this offset
  bool ended_ = false;
};

}  // namespace corvane
