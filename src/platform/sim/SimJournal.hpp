#pragma once
// The simulated desktop's record of everything the program did to it: one JSON object per
// line, `t` (seconds on the desktop's clock) and `op` first, then the operation's members.
//
// The file is opened for appending and never truncated, so a relaunched copy of the program
// adds its lines to its parent's; every line leaves in a single write and lines never mix.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/Json.hpp"

namespace corvane::sim {

class SimJournal {
 public:
  // Throws std::system_error when the file cannot be opened.
  SimJournal(const std::optional<std::string>& path, bool keepInMemory);
  ~SimJournal();
  SimJournal(const SimJournal&) = delete;
  SimJournal& operator=(const SimJournal&) = delete;

  void write(double t, std::string_view op, JSON::Object members = {});
  // Whether lines go anywhere: callers on hot paths skip building them when not.
  bool active() const { return fd_ >= 0 || keep_; }

  // The lines written so far, when kept in memory (tests); empty otherwise.
  const std::vector<JSON>& lines() const { return lines_; }

 private:
  int fd_ = -1;
  bool keep_ = false;
  bool writeFailed_ = false;
  std::vector<JSON> lines_;
};

// A coordinate for the journal: the number, or its text when it is not finite (a line with a
// NaN in it could not be written at all).
JSON journalNumber(double value);

}  // namespace corvane::sim
