#include "platform/PlatformFactory.hpp"

#include <array>
#include <string_view>
#include <system_error>

#include "platform/NoDesktop.hpp"
#include "platform/sim/SimDesktop.hpp"
#ifdef CORVANE_HAS_X11
#include "platform/x11/X11Backend.hpp"
#endif
#ifdef CORVANE_HAS_MACOS
#include "platform/macos/MacBackend.hpp"
#endif
#ifdef CORVANE_HAS_WAYLAND
#include "platform/wayland/WaylandBackend.hpp"
#endif

namespace corvane {
namespace {

std::unique_ptr<Platform> makeSimulatedDesktop(const Environment& env, const std::string& argv0) {
  sim::Scenario scenario = chosenScenario(env);
  const std::string journal = platformVariable(env, "CORVANE_MCP_SIM_JOURNAL");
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
#elif defined(CORVANE_HAS_X11) && defined(CORVANE_HAS_WAYLAND)
// Wayland first: in a Wayland session with XWayland both answer, and only Wayland reaches the
// native windows as well as the X11 ones.
constexpr std::array<DesktopBackend, 2> DESKTOP_BACKENDS{
    {{"wayland", wayland::connect}, {"x11", x11::connect}}};
#elif defined(CORVANE_HAS_X11)
constexpr std::array<DesktopBackend, 1> DESKTOP_BACKENDS{{{"x11", x11::connect}}};
#else
constexpr std::array<DesktopBackend, 0> DESKTOP_BACKENDS{};
#endif

std::unique_ptr<Platform> askedFor(const std::string& name, std::span<const DesktopBackend> backends,
                                   const Environment& env, const std::string& argv0) {
  const std::string which = "the " + name + " backend that CORVANE_MCP_PLATFORM asks for";
  for (const DesktopBackend& backend : backends) {
    if (backend.name != name) continue;
    Connection connection = backend.connect(env);
    if (connection.platform) return std::move(connection.platform);
    return std::make_unique<NoDesktop>(which + " cannot start (" + connection.reason + ")", argv0);
  }
  if (namesRealBackend(name))
    return std::make_unique<NoDesktop>(which + " is not part of this build", argv0);
  throw unknownBackend(name);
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
  const std::string name = platformVariable(env, "CORVANE_MCP_PLATFORM");
  // Never probed: an AI app must not type into windows that do not exist.
  if (name == "sim") return makeSimulatedDesktop(env, argv0);
  if (!name.empty()) return askedFor(name, backends, env, argv0);
  return probed(backends, env, argv0);
}

}  // namespace corvane
