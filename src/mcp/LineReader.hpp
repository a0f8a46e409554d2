#pragma once
// Reads lines from a file descriptor without a stdio buffer in between, so that nothing is
// read ahead beyond what the kernel hands over.

#include <optional>
#include <string>

namespace corvane {

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // The next line without its terminator (LF or CR LF); no value at the end of input or on a
  // read error. A last line without a terminator is still returned.
  std::optional<std::string> next();

 private:
  int fd_;
  std::string buffer_;
  size_t start_ = 0;    // first byte not yet returned
  size_t scanned_ = 0;  // no line feed before this offset
  bool ended_ = false;
};

}  // namespace corvane
