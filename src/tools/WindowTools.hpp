#pragma once
// The window tools: list_windows, select_window and release_window.

#include <vector>

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

// The group's tools in catalogue order (see RegisterTools.cpp).
std::vector<Tool> windowTools(Engine& engine);

}  // namespace corvane
