#pragma once
// The X11 desktop backend's entry for the probe table. Free of X headers, so the factory can
// include it without Xlib's macros.

#include "platform/DesktopBackend.hpp"

namespace corvane::x11 {

// Connects to the server named by DISPLAY; the reason says why not ("DISPLAY is not set").
Connection connect(const Environment& env);
// The same with another bound on each call's wait for the server (seconds); for tests.
Connection connect(const Environment& env, double callTimeout);

}  // namespace corvane::x11
