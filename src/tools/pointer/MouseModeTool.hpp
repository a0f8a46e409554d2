#pragma once
// mouse_mode: reads or sets the mirroring app's mouse mode by hand.

#include <vector>

#include "engine/Engine.hpp"
#include "mcp/Tool.hpp"

namespace corvane {

// The group's tools in catalogue order (see RegisterTools.cpp).
std::vector<Tool> mouseModeTools(Engine& engine);

}  // namespace corvane
