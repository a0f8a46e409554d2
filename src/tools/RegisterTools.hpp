#pragma once

#include "mcp/McpServer.hpp"

namespace corvane {

// Registers every tool in catalogue order; the one place where tools are added.
void registerTools(MCPServer& server);

}  // namespace corvane
