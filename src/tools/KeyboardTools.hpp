#pragma once
// The keyboard tools: type_text, press_keys, hold_key, launch_ios_app and release_modifiers.

#include <vector>

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

// The group's tools in catalogue order (see RegisterTools.cpp).
std::vector<Tool> keyboardTools(Engine& engine);

}  // namespace corvane
