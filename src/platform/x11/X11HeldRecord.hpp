#pragma once
// What this run holds down on the X server, recorded on the root window where the next run
// finds it. XTEST's keys and buttons stay down after their client is gone: a run that ends
// without letting go (killed, crashed) leaves them to be released by whoever comes next.
//
// One property per run, "_CORVANE_MCP_HELD_<pid>", CARDINAL, format 32, pairs of (kind, code):
// a key down, a button down, or a key whose auto-repeat was switched off. A property of its own
// is written without reading it first, so a press costs no round trip and two servers on one
// display never write over each other's records.

#include <X11/Xlib.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/x11/X11Connection.hpp"

namespace corvane::x11 {

inline constexpr const char* HELD_RECORD_PREFIX = "_CORVANE_MCP_HELD_";

enum class HeldKind : unsigned long { key = 1, button = 2, repeatOff = 3 };

struct HeldEntry {
  HeldKind kind;
  unsigned long code;
  bool operator<(const HeldEntry& other) const {
    return kind != other.kind ? kind < other.kind : code < other.code;
  }
  bool operator==(const HeldEntry&) const = default;
};

class X11HeldRecord {
 public:
  explicit X11HeldRecord(X11Connection& x) : x_(x) {}

  // Puts `held` on the record (or takes the record away when it is empty); nothing is sent when
  // it is what the record already says. Called before a press and after a release, so that the
  // server never holds what the record does not name.
  void write(const std::set<HeldEntry>& held);
  // After a new connection: the record is written anew at the next change.
  void forget() { written_.clear(); }

 private:
  X11Connection& x_;
  std::set<HeldEntry> written_;
};

// Releases what the records of runs no longer connected to the server name, turns their keys'
// repeat back on and removes the records; logs one line when there was anything. A record with
// our own pid is a dead run's whose pid came round again: we have pressed nothing yet.
void releaseAbandonedHeld(X11Connection& x);

}  // namespace corvane::x11
