#include "engine/Permissions.hpp"

#include <string_view>

#include "base/ToolError.hpp"

namespace corvane {
namespace {

// Seconds for the system's grant dialog to register this process before trust is read again.
constexpr Seconds PROMPT_SETTLE{0.4};

// The last component of a path, as a file manager shows it: trailing slashes do not count,
// and the root stays "/". None for an empty path.
std::optional<std::string> lastPathComponent(std::string_view path) {
  if (path.empty()) return std::nullopt;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return std::string(path);
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

JSON textOrNull(const std::optional<std::string>& text) {
  return text ? JSON(*text) : JSON();
}

const std::string* memberText(const JSON& object, std::string_view key) {
  const JSON* member = object.find(key);
  return member && member->isString() ? &member->asString() : nullptr;
}

}  // namespace

std::optional<std::string> pidPath(Platform& platform, Pid pid) {
  return platform.processIdentity().pidPath(pid);
}

JSON responsibleApp(Platform& platform) {
  ProcessIdentity& identity = platform.processIdentity();
  const Pid self = identity.ownPid();
  const std::optional<Pid> responsible = identity.responsiblePid(self);
  if (!responsible || *responsible <= 0) {
    return JSON::object(
        {{"pid", JSON()}, {"name", JSON()}, {"bundle_id", JSON()}, {"path", JSON()}, {"is_self", JSON()}});
  }
  const Pid pid = *responsible;
  const bool isSelf = pid == self;
  const std::optional<RunningApp> app = platform.windowServer().runningApp(pid);
  const std::optional<std::string> path = pidPath(platform, pid);

  // An empty name would make the texts say "enable ''", which helps nobody: the executable's
  // name is the better answer then.
  std::optional<std::string> name;
  if (app && app->name && !app->name->empty()) name = app->name;
  else if (path) name = lastPathComponent(*path);

  std::optional<std::string> bundleId = app ? app->bundleId : std::nullopt;
  if (!bundleId && isSelf) bundleId = identity.mainBundleId();

  return JSON::object({{"pid", JSON(pid)},
                       {"name", textOrNull(name)},
                       {"bundle_id", textOrNull(bundleId)},
                       {"path", textOrNull(path)},
                       {"is_self", JSON(isSelf)}});
}

std::string grantHolderName(const JSON& responsible) {
  const std::string* name = memberText(responsible, "name");
  return name ? *name : "this process";
}

std::string responsibleLogName(const JSON& responsible) {
  const std::string* name = memberText(responsible, "name");
  return name ? *name : "nil";
}

JSON trustReport(const TrustFacts& facts) {
  const std::string name = grantHolderName(facts.responsible);
  JSON report = JSON::object({{"trusted", JSON(facts.trusted)},
                              {"grant_applies_to", facts.responsible},
                              {"activate_before_input", JSON(facts.activateBeforeInput)},
                              {"screen_recording", JSON(facts.screenRecording)}});
  report.set("screen_recording_next_step",
             facts.screenRecording
                 ? "Screen Recording is granted. capture_window will work."
                 : "Screen Recording is NOT granted, so only capture_window is unavailable - every "
                   "other tool works. System Settings > Privacy & Security > Screen & System Audio "
                   "Recording: enable '" +
                       name +
                       "', or call check_access(prompt=True) to make macOS ask for it. Then RESTART "
                       "the AI app that launched this server: a Screen Recording grant does not "
                       "reach an already-running process, so enabling it alone will not flip this "
                       "to true.");
  if (facts.trusted) {
    report.set("next_step", "Accessibility is granted. list_windows / press_keys will work.");
  } else if (facts.missing) {
    report.set("problem", facts.missing->problem);
    report.set("next_step", facts.missing->fix);
  } else {
    report.set("problem", "Accessibility is not granted to '" + name + "'.");
    report.set("next_step",
               "System Settings > Privacy & Security > Accessibility: enable '" + name +
                   "'. If it is not listed, call check_access(prompt=True) to make macOS add it, "
                   "or toggle it off and on again if it is listed but still denied. No restart of "
                   "the AI app is needed after enabling.");
  }
  return report;
}

JSON trustReport(Platform& platform, bool activateBeforeInput) {
  TrustFacts facts;
  facts.responsible = responsibleApp(platform);
  facts.trusted = platform.accessibility().isTrusted();
  facts.screenRecording = platform.capture().screenCaptureGranted();
  facts.activateBeforeInput = activateBeforeInput;
  if (!facts.trusted) facts.missing = platform.accessibility().missingCapability();
  JSON report = trustReport(facts);
  // A desktop with no system grant (X11, Wayland) says what stands in for one: who manages its
  // windows and which of the extensions or protocols the backend uses it has.
  if (const auto desktop = platform.desktopFacts(); desktop && desktop->backend != "none") {
    JSON present = JSON::array(), missing = JSON::array();
    for (const DesktopExtension& e : desktop->extensions) {
      if (e.present) present.asArray().push_back(JSON(e.name));
      else missing.asArray().push_back(JSON::object({{"name", JSON(e.name)}, {"required", JSON(e.required)},
                                      {"lacking", JSON(e.lacking)}, {"fix", JSON(e.fix)}}));
    }
    report.set("desktop", JSON::object({{"backend", JSON(desktop->backend)},
                                        {"display", JSON(desktop->display)},
                                        {"window_manager", desktop->windowManager
                                                               ? JSON(*desktop->windowManager)
                                                               : JSON()},
                                        {"present", std::move(present)},
                                        {"missing", std::move(missing)}}));
  }
  return report;
}

void requireTrust(Platform& platform, bool& prompted, TrustPrompt prompt) {
  Accessibility& accessibility = platform.accessibility();
  if (accessibility.isTrusted()) return;
  // Without a desktop there is nothing to grant, and the System Settings steps would mislead.
  if (const auto missing = platform.missingDesktop()) throw ToolError(*missing);
  if (prompt == TrustPrompt::oncePerProcess && !prompted) {
    prompted = true;
    accessibility.promptForTrust();
    platform.clock().sleep(PROMPT_SETTLE);
    if (accessibility.isTrusted()) return;
  }
  const JSON report = trustReport(platform, true);  // only its problem and next step are read
  // The grant may have arrived while the report was being read; then there is nothing to fail.
  if (const JSON* trusted = report.find("trusted"); trusted && trusted->isBool() && trusted->asBool()) {
    return;
  }
  const std::string* problem = memberText(report, "problem");
  const std::string* nextStep = memberText(report, "next_step");
  throw ToolError((problem ? *problem : std::string("Accessibility permission missing.")) + " " +
                  (nextStep ? *nextStep : std::string()));
}

}  // namespace corvane
