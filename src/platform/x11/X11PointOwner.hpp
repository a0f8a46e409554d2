#pragma once
// The window a point of the root window shows. The X server itself answers which top-level
// window (a manager's frame, or an unmanaged one such as a menu) is on top there, honouring its
// stacking and its shape; the client inside that frame is the window the point shows.

#include <optional>
#include <vector>

#include "platform/WindowServer.hpp"
#include "platform/x11/X11Clients.hpp"

namespace corvane::x11 {

// The frontmost window at `point` alone (the one the point shows), or none over the bare root;
// no value when the connection is lost. The caller holds a CallGuard.
std::optional<std::vector<WindowAtPoint>> windowAtPoint(X11Clients& clients, Point point);

}  // namespace corvane::x11
