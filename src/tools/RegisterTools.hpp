#pragma once

#include "mcp/McpServer.hpp"
#include "tools/EngineAccess.hpp"

namespace corvane {

// Registers every tool in catalogue order; the one place where tools are added. The handlers
// work on Engine::shared().
void registerTools(MCPServer& server);

// The same with the handlers working on the engine that `engine` gives (tests).
void registerTools(MCPServer& server, EngineAccess engine);

}  // namespace corvane
