#pragma once
// The check_access tool: the permission diagnosis every other tool depends on.

#include <functional>

#include "mcp/McpServer.hpp"
#include "platform/Platform.hpp"

namespace corvane {

// How the handler reaches the desktop: asked once per call, never stored, so the tool may be
// registered before start-up has chosen the platform.
using PlatformAccess = std::function<Platform&()>;

// Registers check_access, working on the process's platform unless told otherwise (tests).
void registerAccessTools(MCPServer& server, PlatformAccess platform = &processPlatform);

}  // namespace corvane
