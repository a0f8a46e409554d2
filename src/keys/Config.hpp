#pragma once
// The settings: main reads them once from the environment snapshot it takes at start-up, and they
// stay fixed for the life of the process. Nothing else reads a setting's variable; the few other
// variables the program needs (HOME, PATH, TMPDIR, DISPLAY) are read through base/Environment.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Environment.hpp"
#include "base/Seconds.hpp"

namespace corvane {

struct Settings {
  std::string defaultApp;
  std::string defaultWindow;
  bool activate = true;
  Seconds keyDelay{0.015};
  Seconds focusTimeout{0.8};
  Seconds focusSettle{0.03};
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

}  // namespace corvane
