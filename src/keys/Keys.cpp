#include "keys/Keys.hpp"

#include <algorithm>

#include "base/ToolError.hpp"
#include "text/Scalars.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

const std::vector<std::string> SHIFT_ONLY{"shift"};

std::string lookupKey(std::string_view name) {
  // A lone character is the key itself: " ", "\n" and "A" must survive untouched.
  if (text::singleScalar(name)) return std::string(name);
  return text::toLower(text::trimBlanks(name));
}

std::vector<std::string> splitAtPlus(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    const size_t plus = text.find('+', start);
    if (plus == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, plus - start));
    start = plus + 1;
  }
}

}  // namespace

ResolvedKey resolveKey(std::string_view name) {
  std::string key = lookupKey(name);
  if (const auto alias = ALIASES.find(key); alias != ALIASES.end()) key = alias->second;

  if (const auto code = KEYCODES.find(key); code != KEYCODES.end()) return {code->second, {}};

  if (const auto scalar = text::singleScalar(key); scalar && text::isLetter(*scalar)) {
    // Only a true capital of its key: the Kelvin sign and the dotted capital I lowercase to "k"
    // and "i" but shift+k and shift+i would type a different character, so they go as text.
    const char32_t lower = text::toLower(*scalar);
    const auto code = KEYCODES.find(text::encodeScalar(lower));
    if (code != KEYCODES.end() && text::toUpper(lower) == *scalar)
      return {code->second, SHIFT_ONLY};
  }

  if (const auto shifted = SHIFTED.find(key); shifted != SHIFTED.end()) {
    if (const auto code = KEYCODES.find(shifted->second); code != KEYCODES.end())
      return {code->second, SHIFT_ONLY};
  }

  // Repaired so that the message stays valid text whatever bytes arrived.
  throw UnknownKey("Unknown key '" + text::repairUtf8(name) + "'.");
}

ResolvedKey resolveKeyOrFail(std::string_view name) {
  try {
    return resolveKey(name);
  } catch (const UnknownKey& unknown) {
    throw ToolError(unknown.message());
  }
}

std::vector<std::string> normModifiers(const std::vector<std::string>& names) {
  std::vector<std::string> canonical;
  for (const auto& raw : names) {
    std::string name = text::toLower(text::trimBlanks(raw));
    if (const auto alias = MODIFIER_ALIASES.find(name); alias != MODIFIER_ALIASES.end())
      name = alias->second;
    if (!MODIFIER_BY_NAME.contains(name))
      throw ToolError("Unknown modifier '" + name + "'. Use: cmd, shift, option, ctrl, fn.");
    if (std::find(canonical.begin(), canonical.end(), name) == canonical.end())
      canonical.push_back(std::move(name));
  }
  return canonical;
}

ResolvedKey parseCombo(std::string_view text) {
  const std::string_view chord = text::trimWhitespaceAndNewlines(text);
  if (chord.empty()) throw ToolError("Empty key combo.");
  // Checked before splitting: a megabyte of "+" would otherwise become a million pieces.
  if (const size_t chars = text::scalarCount(chord); chars > MAX_COMBO_CHARS) {
    throw ToolError("Key combo too long (" + std::to_string(chars) + " chars, max " +
                    std::to_string(MAX_COMBO_CHARS) + ").");
  }

  std::vector<std::string> modifiers;
  std::string key;
  if (chord == "+") {
    key = "+";
  } else if (chord.back() == '+') {
    // A trailing "+" is the plus key itself; the empty piece it leaves behind is not a modifier.
    for (auto& piece : splitAtPlus(chord.substr(0, chord.size() - 1)))
      if (!piece.empty()) modifiers.push_back(std::move(piece));
    key = "+";
  } else {
    modifiers = splitAtPlus(chord);
    key = std::move(modifiers.back());
    modifiers.pop_back();
  }

  // The key goes first so that a chord with both a bad key and a bad modifier reports the key.
  ResolvedKey resolved = resolveKeyOrFail(key);
  modifiers.insert(modifiers.end(), resolved.modifiers.begin(), resolved.modifiers.end());
  resolved.modifiers = normModifiers(modifiers);
  return resolved;
}

}  // namespace corvane
