#include "clients/files/Home.hpp"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "base/Environment.hpp"

namespace corvane {
namespace {

std::string userHome() {
  if (const auto home = environmentValue("HOME"); home && !home->empty()) return *home;
  // No HOME (a bare launchd or cron environment): ask the user database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return "/";
}

}  // namespace

namespace Home {

std::string path() {
  if (auto override = environmentValue("CORVANE_MCP_HOME")) return std::move(*override);
  return userHome();
}

bool isOverridden() { return environmentValue("CORVANE_MCP_HOME").has_value(); }

std::optional<std::string> appDirectory(const char* variable) {
  auto value = environmentValue(variable);
  if (isOverridden() || !value || value->empty()) return std::nullopt;
  return value;
}

std::string configDirectory() {
  if (!isOverridden())
    if (auto value = environmentValue("XDG_CONFIG_HOME"); value && value->starts_with('/'))
      return std::move(*value);
  return joinPath(path(), ".config");
}

}  // namespace Home

std::string joinPath(std::string_view first, std::string_view second) {
  if (first.empty()) return std::string(second);
  std::string joined(first);
  const bool firstEndsWithSlash = joined.back() == '/';
  const bool secondStartsWithSlash = !second.empty() && second.front() == '/';
  if (firstEndsWithSlash && secondStartsWithSlash) second.remove_prefix(1);
  else if (!firstEndsWithSlash && !secondStartsWithSlash) joined += '/';
  joined += second;
  return joined;
}

}  // namespace corvane
