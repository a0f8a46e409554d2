#pragma once
// The window tools: list_windows, select_window and release_window.

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

Tool listWindowsTool(Engine& engine);
Tool selectWindowTool(Engine& engine);
Tool releaseWindowTool(Engine& engine);

}  // namespace corvane
