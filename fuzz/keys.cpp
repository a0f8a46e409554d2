// The key vocabulary: the input as a key name, a chord, a comma-separated list of modifiers,
// a quoted message text and the value of every keyboard setting.
//
// Checked beyond the sanitizers: the parsers fail only with their own errors (UnknownKey,
// ToolError); a parsed key has a code from the key table and canonical modifiers, each once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Scratch.hpp"
#include "keys/Config.hpp"
#include "keys/KeyTables.hpp"
#include "keys/Keys.hpp"
#include "keys/PyRepr.hpp"
#include "mcp/Tool.hpp"

namespace {

using namespace corvane;

void check(bool holds, const char* what) {
  if (!holds) fuzz::violated("keys", what);
}

void checkResolved(const ResolvedKey& key) {
  check(std::any_of(KEYCODES.begin(), KEYCODES.end(),
                    [&](const auto& entry) { return entry.second == key.keycode; }),
        "a key code that is not in the table");
  for (size_t i = 0; i < key.modifiers.size(); ++i) {
    check(MODIFIER_BY_NAME.contains(key.modifiers[i]), "a modifier name that is not canonical");
    check(std::count(key.modifiers.begin(), key.modifiers.end(), key.modifiers[i]) == 1,
          "a modifier listed twice");
  }
}

std::vector<std::string> splitAtCommas(std::string_view text) {
  std::vector<std::string> pieces;
  while (true) {
    const size_t comma = text.find(',');
    pieces.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return pieces;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytesOf(data, size);

  try {
    checkResolved(resolveKey(input));
  } catch (const UnknownKey&) {
  }
  try {
    checkResolved(parseCombo(input));
  } catch (const ToolError&) {
  }
  try {
    const std::vector<std::string> modifiers = normModifiers(splitAtCommas(input));
    checkResolved(ResolvedKey{KEYCODES.begin()->second, modifiers});
  } catch (const ToolError&) {
  }
  check(!pyRepr(input).empty(), "an empty quotation");

  Environment env;
  for (const char* name : {"KEYS_DEFAULT_APP", "KEYS_DEFAULT_WINDOW", "KEYS_ACTIVATE",
                           "KEYS_KEY_DELAY_MS", "KEYS_FOCUS_TIMEOUT_MS", "KEYS_FOCUS_SETTLE_MS",
                           "KEYS_ACTIVATE_CHORD", "KEYS_ACTIVATE_CHORD_APPS"})
    env.emplace(name, std::string(input));
  (void)readSettings(env);
  return 0;
}
