#pragma once
// The one-line log on standard error: "yyyy-MM-dd HH:mm:ss,SSS [corvane-mcp] <message>".
// Safe to call from any thread; each line leaves in one write so lines never interleave.

#include <string>
#include <string_view>

namespace corvane {

void log(std::string_view message);

// The full line `log` would write at the given wall-clock time (local time zone), without the
// final line feed. Exposed for tests.
std::string formatLogLine(std::string_view message, long long epochMilliseconds);

}  // namespace corvane
