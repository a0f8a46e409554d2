#pragma once
// Many reads of the X server for the price of one round trip: the requests go out together
// through xcb on Xlib's own connection (so the call watchdog bounds them as well) and the replies
// are collected after. Reading a few properties of hundreds of windows then costs about what one
// read costs, and an id that is no window costs its error reply and nothing more. Errors of these
// requests come back in their replies; they never reach the connection's error trap.

#include <X11/Xlib.h>

#include <optional>
#include <set>
#include <vector>

#include "os/Pid.hpp"
#include "platform/x11/X11Connection.hpp"

namespace corvane::x11 {

struct PropertyRead {
  Window window = None;
  Atom name = None;
  long maxItems = 1024;  // 32-bit units, as XGetWindowProperty counts them
};

struct PropertyReply {
  bool windowExists = false;       // false: the id is no window now
  bool truncated = false;          // the property holds more than maxItems
  std::optional<Property> value;   // none when the window lacks the property
};

// The replies in the order of the reads; empty when the connection is lost.
std::vector<PropertyReply> readProperties(X11Connection& x, const std::vector<PropertyRead>& reads);

struct TreeReply {
  bool exists = false;
  std::vector<Window> children;  // bottom to top, as the server stacks them
};

struct WindowGeometry {
  int rootX = 0, rootY = 0;  // the window's top-left corner on the root window
  unsigned width = 0, height = 0;
};

// The window's place on the root window and its size, asked together: one round trip. None when
// the id is no window now or the connection is lost.
std::optional<WindowGeometry> windowGeometry(X11Connection& x, Window window);

// The children of each window, in the order asked; empty when the connection is lost.
std::vector<TreeReply> queryTrees(X11Connection& x, const std::vector<Window>& windows);

// For each id, the pid of the X client that created it, from the X-Resource extension: none
// when that client is gone or remote, or the extension is missing. One request for them all.
std::vector<std::optional<Pid>> creatorPids(X11Connection& x, const std::vector<XID>& ids);

// The pids of every client connected to the server now; none without the X-Resource extension.
std::optional<std::set<Pid>> connectedPids(X11Connection& x);

}  // namespace corvane::x11
