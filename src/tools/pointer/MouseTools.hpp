#pragma once
// The movement tools: move_mouse (absolute, for ordinary windows) and nudge_mouse (relative, for
// a mirrored phone).

#include <vector>

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

// The group's tools in catalogue order (see RegisterTools.cpp).
std::vector<Tool> mouseTools(Engine& engine);

}  // namespace corvane
