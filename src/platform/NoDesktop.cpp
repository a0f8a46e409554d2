#include "platform/NoDesktop.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "os/ExecutablePath.hpp"
#include "os/SystemProcess.hpp"

namespace corvane {

std::string noDesktopSentence(std::string_view why) {
  return "No desktop is available: " + std::string(why) +
         ", so set CORVANE_MCP_PLATFORM=sim to use the simulated desktop "
         "(CORVANE_MCP_SIM=<scenario.json> loads your own scenario) and restart the server.";
}

NoDesktop::NoDesktop(std::string why, std::string argv0)
    : why_(std::move(why)), argv0_(std::move(argv0)) {}

std::string NoDesktop::description() const { return "no desktop: " + why_; }

std::optional<std::string> NoDesktop::missingDesktop() const { return noDesktopSentence(why_); }

std::optional<DesktopFacts> NoDesktop::desktopFacts() {
#ifdef __APPLE__
  return std::nullopt;
#else
  return DesktopFacts{
      .backend = "none", .display = "", .windowManager = std::nullopt, .extensions = {},
      .inputReady = ""};
#endif
}

std::string NoDesktop::temporaryDirectory() { return os::temporaryDirectory(); }

CaptureResult NoDesktop::captureRect(const Rect&, const std::string&, const CaptureLimits&) {
  throw std::system_error(ENOSYS, std::generic_category(), "no screen to capture");
}

Pid NoDesktop::ownPid() { return getpid(); }

std::optional<std::string> NoDesktop::pidPath(Pid pid) { return os::pidPath(pid); }

std::string NoDesktop::executablePath() { return corvane::executablePath(argv0_); }

SpawnResult NoDesktop::spawnDisclaimed(const std::string&, const std::vector<std::string>&,
                                       const std::vector<std::string>&) {
  return {.pid = -1, .error = ENOSYS};
}

}  // namespace corvane
