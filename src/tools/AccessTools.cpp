#include "tools/AccessTools.hpp"

#include "engine/Permissions.hpp"
#include "base/Log.hpp"
#include "mcp/Schema.hpp"

namespace corvane {
namespace {

// Seconds for a grant dialog to register this process before the grants are read again.
constexpr Seconds PROMPT_SETTLE{0.4};

constexpr const char* CHECK_ACCESS_DESCRIPTION =
    "Diagnose Accessibility permission, which every other tool here depends on.\n"
    "\n"
    "Reports whether the grant is in place and, if not, which process macOS actually\n"
    "checks (not necessarily the AI app that launched this server) plus the exact next\n"
    "step. prompt=True asks macOS to show the grant dialog and register this server in\n"
    "the Accessibility list.\n"
    "\n"
    "Also reports Screen Recording, which is a separate grant and gates capture_window\n"
    "and nothing else: without it every other tool here still works, so a false there is\n"
    "a missing capability rather than a broken setup.";

// A missing grant is reported, never thrown: this is the tool to call when others fail.
ToolResult checkAccess(Platform& platform, const Settings& settings, const Args& args) {
  const bool prompt = args.boolean("prompt", false);
  if (prompt) {
    // Asked for explicitly, so it asks every time, unlike the gate of the other tools.
    if (!platform.accessibility().isTrusted()) {
      platform.accessibility().promptForTrust();
      platform.clock().sleep(PROMPT_SETTLE);
    }
    if (!platform.capture().screenCaptureGranted()) {
      platform.capture().requestScreenCapture();
      platform.clock().sleep(PROMPT_SETTLE);
    }
  }
  JSON report = trustReport(platform, settings.activate);
  report.set("prompted", prompt);
  // On a server without a desktop the System Settings steps cannot help; say what is missing.
  if (const auto missing = platform.missingDesktop()) report.set("missing_desktop", *missing);

  const JSON* holder = report.find("grant_applies_to");
  log(std::string("check_access trusted=") +
      (platform.accessibility().isTrusted() ? "true" : "false") +
      " responsible=" + responsibleLogName(holder ? *holder : JSON()));
  return report;
}

}  // namespace

void registerAccessTools(MCPServer& server, Platform& platform, const Settings& settings) {
  server.registerTool(
      {"check_access", CHECK_ACCESS_DESCRIPTION,
       schema(JSON::object({{"prompt", property("boolean", titleFor("prompt"), JSON(false))}})),
       [&platform, &settings](const Args& args) { return checkAccess(platform, settings, args); }});
}

}  // namespace corvane
