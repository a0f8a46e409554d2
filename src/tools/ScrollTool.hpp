#pragma once
// scroll_mouse: the wheel, vertically and/or horizontally, split into at least three events.

#include "mcp/Tool.hpp"
#include "tools/EngineAccess.hpp"

namespace corvane {

Tool scrollMouseTool(EngineAccess engine);

}  // namespace corvane
