#pragma once
// The buttons this run holds down, in a file of this user's runtime directory where the next
// run finds them. A compositor keeps a button down after the virtual pointer that pressed it is
// gone (sway keeps its grab, so every later click goes to the window that had the press), so a
// run that ends without letting go (killed, crashed) leaves the release to whoever comes next.
// Keys need no record: a virtual keyboard that goes takes its keys with it.
//
// One file per run, "$XDG_RUNTIME_DIR/corvane-mcp-held-<pid>", mode 0600: a line
// "display <WAYLAND_DISPLAY>", then a line "button <evdev code>" for each button down. Gone when
// nothing is held.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace corvane::wayland {

inline constexpr const char* HELD_RECORD_PREFIX = "corvane-mcp-held-";

class WaylandHeldRecord {
 public:
  // No record is kept without a runtime directory.
  WaylandHeldRecord(std::string runtimeDir, std::string displayName)
      : runtimeDir_(std::move(runtimeDir)), displayName_(std::move(displayName)) {}

  // Puts `buttons` on the record, or removes it when there are none; nothing is written when it
  // is what the record already says. Called before a press and after a release.
  void write(const std::set<std::uint32_t>& buttons);
  const std::set<std::uint32_t>& written() const { return written_; }

  struct Abandoned {
    std::vector<unsigned long> pids;
    std::set<std::uint32_t> buttons;
  };
  // Takes the records of runs on this display that no longer run and removes them. Only files
  // of this user's that look like records are read; a record of another display is left to
  // that display's next run.
  Abandoned takeAbandoned() const;

 private:
  std::string runtimeDir_;
  std::string displayName_;
  std::set<std::uint32_t> written_;
};

}  // namespace corvane::wayland
