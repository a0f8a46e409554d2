#pragma once
// The macOS desktop backend's entry for the probe table, free of Apple headers.

#include "platform/DesktopBackend.hpp"

namespace corvane::macos {

// Connects to the user's window-server session; the reason says why not.
Connection connect(const Environment& env);

}  // namespace corvane::macos
