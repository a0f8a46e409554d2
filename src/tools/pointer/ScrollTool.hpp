#pragma once
// scroll_mouse: the wheel, vertically and/or horizontally, split into at least three events.

#include <vector>

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

// The group's tools in catalogue order (see RegisterTools.cpp).
std::vector<Tool> scrollTools(Engine& engine);

}  // namespace corvane
