#pragma once
// The button tools: click_mouse (press, release or click, up to a triple click) and drag_mouse
// (press, relative segments, release, as one gesture).

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

Tool clickMouseTool(Engine& engine);
Tool dragMouseTool(Engine& engine);

}  // namespace corvane
