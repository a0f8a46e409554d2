#include "platform/PlatformFactory.hpp"

#include <system_error>

#include "platform/NoDesktop.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "platform/sim/SimScenarioFile.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

std::string variable(const Environment& env, std::string_view name) {
  const auto it = env.find(name);
  return it == env.end() ? std::string() : std::string(text::trimWhitespaceAndNewlines(it->second));
}

std::unique_ptr<Platform> makeSimulatedDesktop(const Environment& env, const std::string& argv0) {
  const std::string file = variable(env, "CORVANE_MCP_SIM");
  const std::string journal = variable(env, "CORVANE_MCP_SIM_JOURNAL");
  sim::Scenario scenario;
  try {
    scenario = file.empty() ? sim::demoScenario() : sim::loadScenarioFile(file);
  } catch (const sim::ScenarioError& e) {
    throw PlatformStartupError("cannot load the simulated desktop from CORVANE_MCP_SIM=" + file +
                               ": " + e.what());
  }
  sim::SimOptions options;
  if (!journal.empty()) options.journalPath = journal;
  options.argv0 = argv0;
  options.disclaimedCopy = env.find(sim::SIM_DISCLAIMED_VARIABLE) != env.end();
  try {
    return std::make_unique<sim::SimDesktop>(std::move(scenario), std::move(options));
  } catch (const std::system_error& e) {
    throw PlatformStartupError("cannot open the simulated desktop's journal CORVANE_MCP_SIM_JOURNAL=" +
                               journal + ": " + e.code().message());
  }
}

}  // namespace

std::unique_ptr<Platform> makePlatform(const Environment& env, const std::string& argv0) {
  const std::string name = variable(env, "CORVANE_MCP_PLATFORM");
  if (name == "sim") return makeSimulatedDesktop(env, argv0);
  if (name == "x11" || name == "macos") {
    return std::make_unique<NoDesktop>(
        "the " + name + " backend that CORVANE_MCP_PLATFORM asks for is not part of this build",
        argv0);
  }
  if (!name.empty()) {
    throw PlatformStartupError("CORVANE_MCP_PLATFORM=" + name +
                               " names no desktop backend; use sim, x11 or macos");
  }
  // No backend for a real desktop is built yet, so there is nothing to probe.
  return std::make_unique<NoDesktop>("this build has no backend for a real desktop", argv0);
}

}  // namespace corvane
