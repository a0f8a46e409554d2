#pragma once
// The eight settings, read from the environment once and fixed for the life of the process.
// Every other module reads settings here and never looks at the environment itself.

#include <string>
#include <string_view>
#include <vector>

#include "base/Environment.hpp"

namespace corvane {

struct Settings {
  std::string defaultApp;
  std::string defaultWindow;
  bool activate = true;
  double keyDelay = 0.015;     // seconds
  double focusTimeout = 0.8;   // seconds
  double focusSettle = 0.03;   // seconds
  std::string activateChord = "ctrl+option";
  std::vector<std::string> chordApps{"corvane"};
};

// Computes every setting from an environment snapshot (pure; used by Config and by tests).
Settings readSettings(const Environment& env);

// Process-wide settings: the snapshot is taken at the first read, thread-safely, and kept.
class Config {
 public:
  static const Environment& env();
  static const Settings& settings();
  // The variable's value (present but empty counts), or `fallback`; trimmed of white space and
  // line breaks.
  static std::string str(std::string_view name, std::string_view fallback);

  static const std::string& defaultApp() { return settings().defaultApp; }
  static const std::string& defaultWindow() { return settings().defaultWindow; }
  static bool activate() { return settings().activate; }
  static double keyDelay() { return settings().keyDelay; }
  static double focusTimeout() { return settings().focusTimeout; }
  static double focusSettle() { return settings().focusSettle; }
  static const std::string& activateChord() { return settings().activateChord; }
  static const std::vector<std::string>& chordApps() { return settings().chordApps; }
};

}  // namespace corvane
