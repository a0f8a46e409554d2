#pragma once
// Chooses the platform backend at start-up. The only place that knows the backends.
//
// CORVANE_MCP_PLATFORM names the backend: "sim" (the simulated desktop, from the scenario file
// named by CORVANE_MCP_SIM or, without one, the built-in demo desktop), "x11" or "macos". The
// simulated desktop is used only when asked for, so an AI app never types into windows that do
// not exist. Without the variable the real backends of this build are probed in the order of
// their table and the first that connects is used; when none is usable, or the one asked for is
// not part of this build or cannot start, the result is a desktop-less platform whose
// missingDesktop() says what is missing, with each backend's reason.

#include <memory>
#include <span>
#include <string>

#include "base/Environment.hpp"
#include "platform/DesktopBackend.hpp"
#include "platform/Platform.hpp"
#include "platform/PlatformChoice.hpp"

namespace corvane {

// `argv0` is the first command-line argument, the fallback for the executable path. Throws
// PlatformStartupError for a choice that must stop start-up (see checkPlatformChoice).
std::unique_ptr<Platform> makePlatform(const Environment& env, const std::string& argv0);

// The same with another table of real backends, in probing order; for tests.
std::unique_ptr<Platform> makePlatform(const Environment& env, const std::string& argv0,
                                       std::span<const DesktopBackend> backends);

}  // namespace corvane
