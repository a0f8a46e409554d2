#pragma once
// The capture tool: capture_window, the one tool that looks at anything.

#include "mcp/Tool.hpp"
#include "tools/EngineAccess.hpp"

namespace corvane {

Tool captureWindowTool(EngineAccess engine);

}  // namespace corvane
