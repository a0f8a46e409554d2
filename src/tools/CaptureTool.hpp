#pragma once
// The capture tool: capture_window, the one tool that looks at anything.

#include <vector>

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

// The group's tools in catalogue order (see RegisterTools.cpp).
std::vector<Tool> captureTools(Engine& engine);

}  // namespace corvane
