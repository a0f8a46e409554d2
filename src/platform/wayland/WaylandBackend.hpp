#pragma once
// The Wayland backend's entry for the probe table. Free of Wayland headers, so the factory can
// include it.

#include "platform/DesktopBackend.hpp"

namespace corvane::wayland {

// Connects to the compositor named by WAYLAND_DISPLAY and checks that it offers the protocols
// the backend drives windows with; the reason says why it cannot start ("WAYLAND_DISPLAY is not
// set", which protocols are missing, ...).
Connection connect(const Environment& env);
// The same with another bound on each wait for the compositor (seconds); for tests.
Connection connect(const Environment& env, double callTimeout);

}  // namespace corvane::wayland
