#pragma once
// The button tools: click_mouse (press, release or click, up to a triple click) and drag_mouse
// (press, relative segments, release, as one gesture).

#include "mcp/Tool.hpp"
#include "tools/EngineAccess.hpp"

namespace corvane {

Tool clickMouseTool(EngineAccess engine);
Tool dragMouseTool(EngineAccess engine);

}  // namespace corvane
