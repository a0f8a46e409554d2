#include "tools/RegisterTools.hpp"

#include "tools/AccessTools.hpp"
#include "tools/CaptureTool.hpp"
#include "tools/KeyboardTools.hpp"
#include "tools/WindowTools.hpp"
#include "tools/pointer/ClickTools.hpp"
#include "tools/pointer/MouseModeTool.hpp"
#include "tools/pointer/MouseTools.hpp"
#include "tools/pointer/ScrollTool.hpp"

namespace corvane {

void registerTools(MCPServer& server, Engine& engine) {
  // The catalogue's order is the groups' order here, then each group's own order: a tool added
  // to a group's list takes its place in tools/list with no change in this file.
  registerAccessTools(server, engine.platform(), engine.settings());
  for (const auto group : {windowTools, keyboardTools, mouseModeTools, captureTools, mouseTools,
                           clickTools, scrollTools}) {
    for (Tool& tool : group(engine)) server.registerTool(std::move(tool));
  }
}

}  // namespace corvane
