#include "tools/RegisterTools.hpp"

#include "tools/AccessTools.hpp"
#include "tools/CaptureTool.hpp"
#include "tools/pointer/ClickTools.hpp"
#include "tools/KeyboardTools.hpp"
#include "tools/pointer/MouseTools.hpp"
#include "tools/pointer/ScrollTool.hpp"
#include "tools/WindowTools.hpp"

namespace corvane {

void registerTools(MCPServer& server, Engine& engine) {
  // The catalogue, in the order tools/list shows it.

  registerAccessTools(server, engine.platform(), engine.settings());

  server.registerTool(listWindowsTool(engine));
  server.registerTool(selectWindowTool(engine));
  server.registerTool(releaseWindowTool(engine));
  server.registerTool(typeTextTool(engine));
  server.registerTool(pressKeysTool(engine));
  server.registerTool(holdKeyTool(engine));
  server.registerTool(launchIosAppTool(engine));
  server.registerTool(releaseModifiersTool(engine));

  server.registerTool(mouseModeTool(engine));

  server.registerTool(captureWindowTool(engine));

  server.registerTool(moveMouseTool(engine));
  server.registerTool(nudgeMouseTool(engine));
  server.registerTool(clickMouseTool(engine));
  server.registerTool(dragMouseTool(engine));
  server.registerTool(scrollMouseTool(engine));
}

}  // namespace corvane
