#pragma once
// The keyboard tools: type_text, press_keys, hold_key, launch_ios_app and release_modifiers.

#include "mcp/Tool.hpp"
#include "engine/Engine.hpp"

namespace corvane {

Tool typeTextTool(Engine& engine);
Tool pressKeysTool(Engine& engine);
Tool holdKeyTool(Engine& engine);
Tool launchIosAppTool(Engine& engine);
Tool releaseModifiersTool(Engine& engine);

}  // namespace corvane
