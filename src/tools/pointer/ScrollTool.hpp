#pragma once
// scroll_mouse: the wheel, vertically and/or horizontally, split into at least three events.

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

Tool scrollMouseTool(Engine& engine);

}  // namespace corvane
