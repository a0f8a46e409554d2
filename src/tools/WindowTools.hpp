#pragma once
// The window tools: list_windows, select_window and release_window.

#include "mcp/Tool.hpp"
#include "tools/EngineAccess.hpp"

namespace corvane {

Tool listWindowsTool(EngineAccess engine);
Tool selectWindowTool(EngineAccess engine);
Tool releaseWindowTool(EngineAccess engine);

}  // namespace corvane
