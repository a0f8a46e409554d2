#include "clients/codex/TomlNesting.hpp"

#include <string>
#include <vector>

namespace corvane {
namespace {

// The index of the last character of the string that opens at `i` (basic or literal, single-
// or multi-line); the end of the text when it never closes.
size_t endOfString(std::string_view text, size_t i) {
  const char quote = text[i];
  const bool basic = quote == '"';
  const std::string triple(3, quote);
  if (text.substr(i, 3) == triple) {
    for (size_t j = i + 3; j < text.size(); ++j) {
      if (basic && text[j] == '\\') {
        ++j;
        continue;
      }
      if (text.substr(j, 3) == triple) {
        size_t end = j + 2;
        // Up to two quotes right before the closing three belong to the string.
        for (int extra = 0; extra < 2 && end + 1 < text.size() && text[end + 1] == quote; ++extra)
          ++end;
        return end;
      }
    }
    return text.size();
  }
  for (size_t j = i + 1; j < text.size(); ++j) {
    if (basic && text[j] == '\\') {
      ++j;
      continue;
    }
    if (text[j] == quote || text[j] == '\n') return j;
  }
  return text.size();
}

struct Container {
  bool isTable;  // an inline table; otherwise an array
  size_t depth;  // how far below the top the container itself sits
};

}  // namespace

bool tomlNestedDeeperThan(std::string_view text, size_t limit) {
  enum class Expect { lineStart, key, value, afterValue } expect = Expect::lineStart;
  std::vector<Container> open;
  size_t section = 0;     // depth of the table the last header opened
  size_t keyBase = 0;     // depth of the table the current key lives in
  size_t keyParts = 0;    // parts of the current (dotted) key so far
  size_t valueDepth = 0;  // depth of the value about to be read

  const auto startKey = [&](size_t base) {
    expect = Expect::key;
    keyBase = base;
    keyParts = 1;
  };
  const auto close = [&] {
    if (!open.empty()) open.pop_back();
    expect = Expect::afterValue;
  };

  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r') continue;
    if (c == '\n') {
      if (open.empty()) expect = Expect::lineStart;
      continue;
    }
    if (c == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    if (expect == Expect::lineStart) {
      if (c == '[') {
        size_t j = i + 1;
        const bool arrayOfTables = j < text.size() && text[j] == '[';
        size_t parts = 1;
        for (j += arrayOfTables ? 1 : 0; j < text.size() && text[j] != ']' && text[j] != '\n';
             ++j) {
          if (text[j] == '"' || text[j] == '\'') j = endOfString(text, j);
          else if (text[j] == '.') ++parts;
          if (j >= text.size()) break;
        }
        // Each element of an array of tables sits one level below the array.
        section = parts + (arrayOfTables ? 1 : 0);
        if (section > limit) return true;
        while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        continue;
      }
      startKey(section);
    }
    switch (expect) {
      case Expect::key:
        if (c == '"' || c == '\'') i = endOfString(text, i);
        else if (c == '.') ++keyParts;
        else if (c == '}') close();  // an empty inline table
        else if (c == '=') {
          valueDepth = keyBase + keyParts;
          if (valueDepth > limit) return true;
          expect = Expect::value;
        }
        break;
      case Expect::value:
        if (c == '"' || c == '\'') {
          i = endOfString(text, i);
          expect = Expect::afterValue;
        } else if (c == '[') {
          open.push_back({false, valueDepth});
          if (++valueDepth > limit) return true;
        } else if (c == '{') {
          open.push_back({true, valueDepth});
          startKey(valueDepth);
        } else if (c == ']' || c == '}') {
          close();  // empty, or after a trailing comma
        } else {
          expect = Expect::afterValue;
        }
        break;
      case Expect::afterValue:
        if (c == ',' && !open.empty()) {
          if (open.back().isTable) {
            startKey(open.back().depth);
          } else {
            valueDepth = open.back().depth + 1;
            expect = Expect::value;
          }
        } else if (c == ']' || c == '}') {
          close();
        }
        break;
      case Expect::lineStart: break;
    }
  }
  return false;
}

}  // namespace corvane
