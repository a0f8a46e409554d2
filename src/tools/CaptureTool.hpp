#pragma once
// The capture tool: capture_window, the one tool that looks at anything.

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

Tool captureWindowTool(Engine& engine);

}  // namespace corvane
