#include "keys/Config.hpp"

#include <string>

#include "text/Numbers.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

std::string textSetting(const Environment& env, std::string_view name, std::string_view fallback) {
  const auto it = env.find(name);
  const std::string_view raw = it == env.end() ? fallback : std::string_view(it->second);
  return std::string(text::trimWhitespaceAndNewlines(raw));
}

// Milliseconds in the C locale, the whole text consumed; the default otherwise.
Seconds millisecondsSetting(const Environment& env, std::string_view name, Seconds fallback) {
  const auto ms = text::parseDoubleC(textSetting(env, name, ""));
  return ms ? Seconds{*ms / 1000} : fallback;
}

std::vector<std::string> appList(const Environment& env, std::string_view name) {
  const auto it = env.find(name);
  const std::string_view raw = it == env.end() ? std::string_view("Corvane") : it->second;
  std::vector<std::string> apps;
  size_t start = 0;
  while (start <= raw.size()) {
    size_t comma = raw.find(',', start);
    if (comma == std::string_view::npos) comma = raw.size();
    const std::string_view piece = text::trimBlanks(raw.substr(start, comma - start));
    if (!piece.empty()) apps.push_back(text::toLower(piece));
    start = comma + 1;
  }
  return apps;
}

// A whole number of at least `least` and at most `most`, or 0 (no limit) when the variable is
// absent or empty. Anything else is refused with a line for the log.
std::uint64_t limitSetting(const Environment& env, std::string_view name, std::uint64_t least,
                           std::uint64_t most, std::vector<std::string>& refused) {
  const std::string value = textSetting(env, name, "");
  if (value.empty()) return 0;
  std::uint64_t n = 0;
  bool whole = value.size() <= 19;
  for (const char c : value) {
    whole = whole && c >= '0' && c <= '9';
    if (whole) n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (whole && n >= least && n <= most) return n;
  const std::string shown = value.size() > 40 ? value.substr(0, 40) + "..." : value;
  refused.push_back(std::string(name) + "='" + text::repairUtf8(shown) +
                    "' is not a whole number from " + std::to_string(least) + " to " +
                    std::to_string(most) + "; using the default, no limit");
  return 0;
}

}  // namespace

Settings readSettings(const Environment& env) {
  Settings s;
  s.defaultApp = textSetting(env, "KEYS_DEFAULT_APP", "");
  s.defaultWindow = textSetting(env, "KEYS_DEFAULT_WINDOW", "");
  const auto activate = env.find("KEYS_ACTIVATE");
  s.activate = activate == env.end() || activate->second != "0";
  s.keyDelay = millisecondsSetting(env, "KEYS_KEY_DELAY_MS", Seconds{0.015});
  s.focusTimeout = millisecondsSetting(env, "KEYS_FOCUS_TIMEOUT_MS", Seconds{0.8});
  s.focusSettle = millisecondsSetting(env, "KEYS_FOCUS_SETTLE_MS", Seconds{0.03});
  s.activateChord = textSetting(env, "KEYS_ACTIVATE_CHORD", "ctrl+option");
  s.chordApps = appList(env, "KEYS_ACTIVATE_CHORD_APPS");
  s.captureMaxEdge = static_cast<std::uint32_t>(limitSetting(
      env, "CORVANE_MCP_CAPTURE_MAX_EDGE", CAPTURE_MAX_EDGE_LEAST, CAPTURE_MAX_EDGE_LIMIT, s.refused));
  s.captureMaxBytes =
      limitSetting(env, "CORVANE_MCP_CAPTURE_MAX_BYTES", 1, CAPTURE_MAX_BYTES_LIMIT, s.refused);
  return s;
}

}  // namespace corvane
