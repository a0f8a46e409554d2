// Scenario files of the simulated desktop: the input is written to a scratch file and loaded as
// CORVANE_MCP_SIM would load it. A scenario that loads becomes a desktop; with the virtual clock
// it then lists its windows through the window engine, takes events and lets its whole timeline
// run (a real-clock scenario is only built: its pauses would be real).
//
// Checked beyond the sanitizers: loading fails only with ScenarioError.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Scratch.hpp"
#include "engine/Engine.hpp"
#include "mcp/Tool.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "platform/sim/SimScenarioFile.hpp"

namespace {

using namespace corvane;

void run(sim::SimDesktop& desktop) {
  Engine engine(desktop, Settings{}, [](std::string_view) {});
  for (const ListedWindow& window : engine.windows().scan("")) (void)engine.describe(window.id, window.entry);
  (void)desktop.windowServer().screens();

  // Timeline actions due after some events, then those due at some time.
  for (int i = 0; i < 32; ++i) {
    desktop.events().postToSystem(Event::keyDown(0));
    desktop.events().postToSystem(Event::keyUp(0));
  }
  desktop.clock().sleep(Seconds{1e9});  // the longest pause the desktop takes
  for (const ListedWindow& window : engine.windows().scan("")) (void)engine.describe(window.id, window.entry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::scratchFolder() + "/scenario.json";
  fuzz::writeFile(path, fuzz::bytesOf(data, size));

  sim::Scenario scenario;
  try {
    scenario = sim::loadScenarioFile(path);
  } catch (const sim::ScenarioError&) {
    return 0;
  }
  const bool virtualClock = scenario.clock == sim::ClockKind::virtualTime;
  try {
    sim::SimDesktop desktop(std::move(scenario));
    if (virtualClock) run(desktop);
  } catch (const sim::ScenarioError&) {
  } catch (const ToolError&) {  // the engine's answers to the AI app
  }
  return 0;
}
