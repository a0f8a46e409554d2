#include "base/Log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>

#include "base/WriteAll.hpp"

namespace corvane {

std::string formatLogLine(std::string_view message, long long epochMilliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(epochMilliseconds / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d,%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(epochMilliseconds % 1000));
  std::string line(stamp);
  line += " [corvane-mcp] ";
  line += message;
  return line;
}

void log(std::string_view message) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  std::string line = formatLogLine(message, ms);
  line += '\n';
  writeAll(STDERR_FILENO, line);  // nowhere left to report a failing standard error
}

}  // namespace corvane
