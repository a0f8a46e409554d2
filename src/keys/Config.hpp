#pragma once
// The settings, read from the environment once and fixed for the life of the process. Every
// other module reads settings here and never looks at the environment itself.

#include <cstdint>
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
  // Limits on captures for the apps that receive them; 0 is no limit (full resolution).
  std::uint32_t captureMaxEdge = 0;   // pixels on the longest side
  std::uint64_t captureMaxBytes = 0;  // bytes of PNG
  // One line for each setting whose value was refused, naming it and the default used instead;
  // logged at start-up.
  std::vector<std::string> refused;
};

// The ranges the capture limits accept. No capture is scaled below 64 pixels on its longest
// side, so a smaller limit could never be met.
inline constexpr std::uint32_t CAPTURE_MAX_EDGE_LEAST = 64;
inline constexpr std::uint32_t CAPTURE_MAX_EDGE_LIMIT = 32768;
inline constexpr std::uint64_t CAPTURE_MAX_BYTES_LIMIT = std::uint64_t{1} << 30;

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
