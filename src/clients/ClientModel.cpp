#include "clients/ClientModel.hpp"

#include <cstdlib>
#include <filesystem>

#include "base/ExecutablePath.hpp"
#include "text/Unicode.hpp"

namespace corvane {

namespace {

// The app starts the server from a working directory of its own, so a relative file name given
// here would name another file (or none) there.
std::string absoluteFile(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.lexically_normal().string();
}

}  // namespace

ServerEntry thisProgramEntry() {
  ServerEntry entry{executablePath(), {{"KEYS_DEFAULT_APP", "Corvane"}}};
  const char* platform = std::getenv("CORVANE_MCP_PLATFORM");
  if (!platform || !*platform) return entry;
  entry.env["CORVANE_MCP_PLATFORM"] = platform;
  for (const char* file : {"CORVANE_MCP_SIM", "CORVANE_MCP_SIM_JOURNAL"})
    if (const char* value = std::getenv(file); value && *value)
      entry.env[file] = absoluteFile(value);
  return entry;
}

std::vector<std::string> passedThroughSettings(const ServerEntry& entry) {
  std::vector<std::string> settings;
  for (const char* name : PASSED_THROUGH)
    if (const auto it = entry.env.find(name); it != entry.env.end())
      settings.push_back(it->first + "=" + it->second);
  return settings;
}

void requireUtf8(const ServerEntry& entry) {
  if (!text::isValidUtf8(entry.command))
    throw InstallError("The path of CorvaneMCP, " + text::repairUtf8(entry.command) +
                       ", is not valid UTF-8, so it cannot be written into the app's "
                       "configuration. Move CorvaneMCP to a folder whose name is valid UTF-8, "
                       "then try again.");
  for (const auto& [name, value] : entry.env) {
    if (!text::isValidUtf8(name) || !text::isValidUtf8(value))
      throw InstallError("The setting " + text::repairUtf8(name) +
                         " is not valid UTF-8, so it cannot be written into the app's "
                         "configuration.");
  }
}

std::string ClientStatus::label() const {
  switch (case_) {
    case Case::unreadable: return "Can't read its config: " + errorText_;
    case Case::notInstalled: return "Not installed";
    case Case::notConnected: return "Not connected";
    case Case::connected: return "Connected";
    case Case::connectedElsewhere: return "Connected to a different copy";
  }
  return {};
}

std::string errorText(const std::exception& error) {
  if (const auto* install = dynamic_cast<const InstallError*>(&error)) return install->description;
  return error.what();
}

}  // namespace corvane
