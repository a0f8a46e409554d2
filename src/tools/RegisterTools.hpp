#pragma once

#include "engine/Engine.hpp"
#include "mcp/McpServer.hpp"

namespace corvane {

// Registers every tool in catalogue order; the one place where tools are added. The handlers
// work on `engine`, which must outlive the server's calls.
void registerTools(MCPServer& server, Engine& engine);

}  // namespace corvane
