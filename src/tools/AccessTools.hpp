#pragma once
// The check_access tool: the permission diagnosis every other tool depends on.

#include "keys/Config.hpp"
#include "mcp/McpServer.hpp"
#include "platform/Platform.hpp"

namespace corvane {

// Registers check_access, working on `platform`; the report's activate_before_input is the
// setting's. Both must outlive the server's calls.
void registerAccessTools(MCPServer& server, Platform& platform, const Settings& settings);

}  // namespace corvane
