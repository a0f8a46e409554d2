#pragma once
// The keyboard tools: type_text, press_keys, hold_key, launch_ios_app and release_modifiers.

#include "mcp/Tool.hpp"
#include "tools/EngineAccess.hpp"

namespace corvane {

Tool typeTextTool(EngineAccess engine);
Tool pressKeysTool(EngineAccess engine);
Tool holdKeyTool(EngineAccess engine);
Tool launchIosAppTool(EngineAccess engine);
Tool releaseModifiersTool(EngineAccess engine);

}  // namespace corvane
