#include "clients/command/ClientModel.hpp"

#include <filesystem>

#include "base/Environment.hpp"
#include "os/ExecutablePath.hpp"
#include "keys/Config.hpp"
#include "platform/PlatformChoice.hpp"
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
  // Read as the server reads them, so the entry names the backend and files this process uses.
  const Environment env = environmentSnapshot();
  for (const char* limit : CAPTURE_LIMITS)
    if (const std::string value = platformVariable(env, limit); !value.empty()) entry.env[limit] = value;
  const std::string platform = platformVariable(env, "CORVANE_MCP_PLATFORM");
  if (platform.empty()) return entry;
  entry.env["CORVANE_MCP_PLATFORM"] = platform;
  for (const char* file : {"CORVANE_MCP_SIM", "CORVANE_MCP_SIM_JOURNAL"})
    if (const std::string value = platformVariable(env, file); !value.empty())
      entry.env[file] = absoluteFile(value);
  return entry;
}

namespace {

template <size_t N>
std::vector<std::string> settingsOf(const ServerEntry& entry, const std::array<const char*, N>& names) {
  std::vector<std::string> settings;
  for (const char* name : names)
    if (const auto it = entry.env.find(name); it != entry.env.end())
      settings.push_back(it->first + "=" + it->second);
  return settings;
}

}  // namespace

std::vector<std::string> passedThroughSettings(const ServerEntry& entry) {
  return settingsOf(entry, PASSED_THROUGH);
}

std::vector<std::string> passedCaptureLimits(const ServerEntry& entry) {
  return settingsOf(entry, CAPTURE_LIMITS);
}

std::vector<std::string> passedSettingsOf(const std::map<std::string, std::string>& env) {
  const ServerEntry entry{"", env};
  std::vector<std::string> settings = settingsOf(entry, PASSED_THROUGH);
  for (std::string& limit : settingsOf(entry, CAPTURE_LIMITS)) settings.push_back(std::move(limit));
  return settings;
}

namespace {

std::string joinedSettings(const std::vector<std::string>& settings) {
  std::string joined;
  for (size_t i = 0; i < settings.size(); ++i)
    joined += (i == 0 ? "" : i + 1 == settings.size() ? " and " : ", ") + settings[i];
  return joined;
}

}  // namespace

std::vector<std::string> passedOnSentences(const ServerEntry& entry, const std::string& appName) {
  std::vector<std::string> sentences;
  if (const auto settings = passedThroughSettings(entry); !settings.empty()) {
    const auto platform = entry.env.find("CORVANE_MCP_PLATFORM");
    const bool sim = platform != entry.env.end() && platform->second == "sim";
    sentences.push_back("The entry also passes " + joinedSettings(settings) + ", so " + appName +
                        (sim ? " will drive the simulated desktop."
                             : " will start the server with that desktop backend."));
  }
  if (const auto limits = passedCaptureLimits(entry); !limits.empty()) {
    sentences.push_back("The entry also passes " + joinedSettings(limits) + ", so " + appName +
                        " will receive captures scaled down to fit.");
  }
  return sentences;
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

void requireStartable(const ServerEntry& entry) {
  try {
    checkPlatformChoice(Environment(entry.env.begin(), entry.env.end()));
  } catch (const PlatformStartupError& e) {
    throw InstallError("The server would not start with the settings from this environment (" +
                       std::string(e.what()) + "), so nothing was changed.");
  }
  // A limit the server would refuse is not written: the app would get full-size images anyway.
  const Settings settings = readSettings(Environment(entry.env.begin(), entry.env.end()));
  if (!settings.refused.empty()) {
    throw InstallError("The server would not accept a setting from this environment (" +
                       settings.refused.front() + "), so nothing was changed.");
  }
}

std::string ClientStatus::label() const {
  switch (case_) {
    case Case::unreadable: return "Can't read its config: " + errorText_;
    case Case::notInstalled: return "Not installed";
    case Case::notConnected: return "Not connected";
    case Case::connected: {
      // The backend in words where it is the simulated one; its files go with it unsaid.
      std::string extras;
      for (const std::string& setting : passes_) {
        if (setting.starts_with("CORVANE_MCP_SIM")) continue;
        extras += (extras.empty() ? "" : ", ") +
                  (setting == "CORVANE_MCP_PLATFORM=sim" ? std::string("simulated desktop") : setting);
      }
      return extras.empty() ? "Connected" : "Connected (" + extras + ")";
    }
    case Case::connectedElsewhere: return "Connected to a different copy";
  }
  return {};
}

ClientStatus combinedStatus(const std::vector<FileStatus>& files) {
  using Case = ClientStatus::Case;
  if (files.empty()) return ClientStatus::notInstalled();
  for (const Case wanted : {Case::unreadable, Case::connectedElsewhere, Case::notConnected})
    for (const FileStatus& file : files)
      if (file.status.kind() == wanted) return file.status;
  return files.front().status;
}

bool isThisProgram(const std::string& written, const std::string& ours) {
  if (written == ours) return true;
  // A relative command means whatever the app's own PATH finds, nothing to compare here.
  if (!written.starts_with('/')) return false;
  std::error_code failed;
  const std::filesystem::path resolved = std::filesystem::canonical(written, failed);
  return !failed && resolved == ours;
}

std::string errorText(const std::exception& error) {
  if (const auto* install = dynamic_cast<const InstallError*>(&error)) return install->description;
  return error.what();
}

}  // namespace corvane
