#pragma once
// The button tools: click_mouse (press, release or click, up to a triple click) and drag_mouse
// (press, relative segments, release, as one gesture).

#include <vector>

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

// The group's tools in catalogue order (see RegisterTools.cpp).
std::vector<Tool> clickTools(Engine& engine);

}  // namespace corvane
