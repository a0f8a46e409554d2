#pragma once
// The mouse-mode tool and the two movement tools: mouse_mode, move_mouse (absolute, for
// ordinary windows) and nudge_mouse (relative, for a mirrored phone).

#include "mcp/Tool.hpp"
#include "tools/EngineAccess.hpp"

namespace corvane {

Tool mouseModeTool(EngineAccess engine);
Tool moveMouseTool(EngineAccess engine);
Tool nudgeMouseTool(EngineAccess engine);

}  // namespace corvane
