#pragma once
// Whether this process may send input (Accessibility) and capture (Screen Recording), which
// process the system actually asks about those grants, and the exact steps when one is missing.
//
// The system grants both permissions to the process it holds responsible for this one, which is
// usually the AI app or terminal that started the server, so every report names that process.
// Everything here reads the platform afresh on each call; the only state is the caller's
// "prompted" flag. Runs on the request thread under the server lock, or on the main thread
// before any server loop (the doctor).

#include <optional>
#include <string>

#include "json/Json.hpp"
#include "platform/Platform.hpp"

namespace corvane {

// The executable path of a process, or none when the system cannot tell.
std::optional<std::string> pidPath(Platform& platform, Pid pid);

// The process the system holds responsible for this one, as an object with the members
// "pid", "name", "bundle_id", "path" and "is_self". All five are null when the system has no
// responsibility lookup or it names no process.
JSON responsibleApp(Platform& platform);

// What the trust report is made of, read once each.
struct TrustFacts {
  JSON responsible;          // responsibleApp()
  bool trusted = false;      // Accessibility
  bool screenRecording = false;
  bool activateBeforeInput = true;
  // Where the system has no grant to give: what is missing instead, and its fix.
  std::optional<Accessibility::MissingCapability> missing{};
};

// The report from given facts: "trusted", "grant_applies_to", "activate_before_input",
// "screen_recording", "screen_recording_next_step", "next_step", and "problem" when not trusted.
JSON trustReport(const TrustFacts& facts);
// The report for this process now; `activateBeforeInput` is the setting's value.
JSON trustReport(Platform& platform, bool activateBeforeInput);

// The name the report texts use for the responsible process: its name, or "this process".
std::string grantHolderName(const JSON& responsible);
// The name log lines use for it: its name, or "nil".
std::string responsibleLogName(const JSON& responsible);

enum class TrustPrompt {
  never,           // only check
  oncePerProcess,  // ask the system to show its grant dialog, unless `prompted` says it did
};

// Returns when this process is trusted for Accessibility. Otherwise, with
// TrustPrompt::oncePerProcess and `prompted` still false, sets `prompted`, shows the system's
// grant dialog, pauses 0.4 s on the platform clock and returns if the grant is now in place.
// Failing that, throws ToolError with the report's problem and next step, or the platform's
// missing-desktop sentence when there is no desktop to be trusted on.
void requireTrust(Platform& platform, bool& prompted, TrustPrompt prompt);

}  // namespace corvane
