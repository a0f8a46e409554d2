#include "tools/RegisterTools.hpp"

#include "tools/AccessTools.hpp"
#include "tools/CaptureTool.hpp"
#include "tools/KeyboardTools.hpp"
#include "tools/WindowTools.hpp"

namespace corvane {

void registerTools(MCPServer& server) {
  registerTools(server, []() -> Engine& { return Engine::shared(); });
}

void registerTools(MCPServer& server, EngineAccess engine) {
  // The catalogue, in the order tools/list shows it.

  registerAccessTools(server, [engine]() -> Platform& { return engine().platform(); });

  server.registerTool(listWindowsTool(engine));
  server.registerTool(selectWindowTool(engine));
  server.registerTool(releaseWindowTool(engine));
  server.registerTool(typeTextTool(engine));
  server.registerTool(pressKeysTool(engine));
  server.registerTool(holdKeyTool(engine));
  server.registerTool(launchIosAppTool(engine));
  server.registerTool(releaseModifiersTool(engine));

  // mouse_mode

  server.registerTool(captureWindowTool(engine));

  // move_mouse, nudge_mouse

  // click_mouse, drag_mouse

  // scroll_mouse
}

}  // namespace corvane
