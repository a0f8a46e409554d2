#include "platform/PlatformFactory.hpp"

#include <array>
#include <string_view>
#include <system_error>

#include "platform/NoDesktop.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "platform/sim/SimScenarioFile.hpp"
#include "text/Unicode.hpp"
#ifdef CORVANE_HAS_X11
#include "platform/x11/X11Backend.hpp"
#endif
#ifdef CORVANE_HAS_MACOS
#include "platform/macos/MacBackend.hpp"
#endif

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

// The real desktop backends of this build, in probing order, each only in the builds that
// have it.
#if defined(CORVANE_HAS_MACOS)
constexpr std::array<DesktopBackend, 1> DESKTOP_BACKENDS{{{"macos", macos::connect}}};
#elif defined(CORVANE_HAS_X11)
constexpr std::array<DesktopBackend, 1> DESKTOP_BACKENDS{{{"x11", x11::connect}}};
#else
constexpr std::array<DesktopBackend, 0> DESKTOP_BACKENDS{};
#endif

// Backend names that some build knows, so that asking for one this build lacks is not a typo.
constexpr std::array<std::string_view, 2> REAL_BACKEND_NAMES{"x11", "macos"};

std::unique_ptr<Platform> askedFor(const std::string& name, std::span<const DesktopBackend> backends,
                                   const Environment& env, const std::string& argv0) {
  const std::string which = "the " + name + " backend that CORVANE_MCP_PLATFORM asks for";
  for (const DesktopBackend& backend : backends) {
    if (backend.name != name) continue;
    Connection connection = backend.connect(env);
    if (connection.platform) return std::move(connection.platform);
    return std::make_unique<NoDesktop>(which + " cannot start (" + connection.reason + ")", argv0);
  }
  for (const std::string_view known : REAL_BACKEND_NAMES) {
    if (known == name) return std::make_unique<NoDesktop>(which + " is not part of this build", argv0);
  }
  throw PlatformStartupError("CORVANE_MCP_PLATFORM=" + name +
                             " names no desktop backend; use sim, x11 or macos");
}

std::unique_ptr<Platform> probed(std::span<const DesktopBackend> backends, const Environment& env,
                                 const std::string& argv0) {
  if (backends.empty()) {
    return std::make_unique<NoDesktop>("this build has no backend for a real desktop", argv0);
  }
  std::string reasons;
  for (const DesktopBackend& backend : backends) {
    Connection connection = backend.connect(env);
    if (connection.platform) return std::move(connection.platform);
    if (!reasons.empty()) reasons += "; ";
    reasons += std::string(backend.name) + ": " + connection.reason;
  }
  return std::make_unique<NoDesktop>("no backend for a real desktop could start (" + reasons + ")",
                                     argv0);
}

}  // namespace

std::unique_ptr<Platform> makePlatform(const Environment& env, const std::string& argv0) {
  return makePlatform(env, argv0, DESKTOP_BACKENDS);
}

std::unique_ptr<Platform> makePlatform(const Environment& env, const std::string& argv0,
                                       std::span<const DesktopBackend> backends) {
  const std::string name = variable(env, "CORVANE_MCP_PLATFORM");
  // Never probed: an AI app must not type into windows that do not exist.
  if (name == "sim") return makeSimulatedDesktop(env, argv0);
  if (!name.empty()) return askedFor(name, backends, env, argv0);
  return probed(backends, env, argv0);
}

}  // namespace corvane
