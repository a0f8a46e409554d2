#include "platform/PlatformChoice.hpp"

#include <array>

#include "platform/sim/SimScenarioFile.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

// Backend names that some build knows, so that asking for one this build lacks is not a typo.
constexpr std::array<std::string_view, 3> REAL_BACKEND_NAMES{"x11", "wayland", "macos"};

}  // namespace

std::string platformVariable(const Environment& env, std::string_view name) {
  const auto it = env.find(name);
  return it == env.end() ? std::string() : std::string(text::trimWhitespaceAndNewlines(it->second));
}

sim::Scenario chosenScenario(const Environment& env) {
  const std::string file = platformVariable(env, "CORVANE_MCP_SIM");
  try {
    return file.empty() ? sim::demoScenario() : sim::loadScenarioFile(file);
  } catch (const sim::ScenarioError& e) {
    throw PlatformStartupError("cannot load the simulated desktop from CORVANE_MCP_SIM=" + file +
                               ": " + e.what());
  }
}

PlatformStartupError unknownBackend(const std::string& name) {
  return PlatformStartupError("CORVANE_MCP_PLATFORM=" + name +
                              " names no desktop backend; use sim, x11, wayland or macos");
}

bool namesRealBackend(std::string_view name) {
  for (const std::string_view known : REAL_BACKEND_NAMES)
    if (known == name) return true;
  return false;
}

void checkPlatformChoice(const Environment& env) {
  const std::string name = platformVariable(env, "CORVANE_MCP_PLATFORM");
  if (name == "sim") chosenScenario(env);
  else if (!name.empty() && !namesRealBackend(name)) throw unknownBackend(name);
}

}  // namespace corvane
