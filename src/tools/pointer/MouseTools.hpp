#pragma once
// The mouse-mode tool and the two movement tools: mouse_mode, move_mouse (absolute, for
// ordinary windows) and nudge_mouse (relative, for a mirrored phone).

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

Tool mouseModeTool(Engine& engine);
Tool moveMouseTool(Engine& engine);
Tool nudgeMouseTool(Engine& engine);

}  // namespace corvane
