#pragma once
// What the benchmarks that drive the server over pipes share: a tools/call line and the figures.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace corvane::bench {

using Clock = std::chrono::steady_clock;

// One tools/call request line; `arguments` is JSON text.
inline std::string toolCall(int id, const std::string& tool, const std::string& arguments) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" +
         tool + R"(","arguments":)" + arguments + "}}\n";
}

// The middle value (the upper one of an even count); -1 for none.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

// Prose of `characters` characters, with capitals, digits and punctuation, for typing.
inline std::string typingText(std::size_t characters) {
  const std::string sentence = "The quick brown fox jumps over the lazy dog, 42 times! ";
  std::string text;
  while (text.size() < characters) text += sentence;
  return text.substr(0, characters);
}

inline double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace corvane::bench
