#include "clients/codex/CodexClient.hpp"

#include "clients/files/ConfigEdit.hpp"
#include "clients/files/ConfigFile.hpp"
#include "clients/files/FindExecutable.hpp"
#include "clients/files/Home.hpp"
#include "clients/codex/TomlText.hpp"

namespace corvane {
namespace {

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

}  // namespace

std::string CodexClient::directory() {
  return Home::appDirectory("CODEX_HOME").value_or(joinPath(Home::path(), ".codex"));
}

std::string CodexClient::configFile() const { return joinPath(directory(), "config.toml"); }

CodexSplit CodexClient::split() const {
  const std::string path = configFile();
  const std::optional<std::string> bytes = readConfigFile(path);
  return bytes ? splitCodexConfig(fileNameOf(path), *bytes) : CodexSplit{};
}

std::vector<std::string> CodexClient::tableLines(const ServerEntry& entry) {
  std::string env;
  for (const auto& [name, value] : entry.env)
    env += (env.empty() ? "" : ", ") + name + " = " + quoteTOML(value);
  return {"[mcp_servers.corvane-mcp]", "command = " + quoteTOML(entry.command), "args = []",
          "env = { " + env + " }"};
}

bool CodexClient::isInstalled() const {
  return pathExists(directory()) || findExecutable("codex").has_value();
}

ClientStatus CodexClient::status(const ServerEntry& entry) const {
  CodexSplit s;
  try {
    s = split();
  } catch (const std::exception& e) {
    return ClientStatus::unreadable(errorText(e));
  }
  // An entry that is not a table is no server Codex could start, as with the JSON apps.
  if (!s.found || !s.isTable)
    return isInstalled() ? ClientStatus::notConnected() : ClientStatus::notInstalled();
  return s.command && isThisProgram(*s.command, entry.command)
             ? ClientStatus::connected(passedSettingsOf(s.env))
             : ClientStatus::connectedElsewhere();
}

std::vector<FileStatus> CodexClient::statusByFile(const ServerEntry& entry) const {
  return {{configFile(), status(entry)}};
}

void CodexClient::install(const ServerEntry& entry) const {
  requireUtf8(entry);
  requireStartable(entry);
  const std::string path = configFile();
  editConfigFile(path, [&](const std::optional<std::string>& current) {
    const std::string original = current.value_or("");
    std::vector<std::string> lines = splitCodexConfig(fileNameOf(path), original).kept;
    if (!lines.empty()) lines.emplace_back();
    for (auto& line : tableLines(entry)) lines.push_back(std::move(line));
    std::string text = joinLines(lines);
    checkCodexEdit(fileNameOf(path), original, text, entry);
    return std::optional<std::string>(std::move(text));
  });
}

void CodexClient::uninstall() const {
  const std::string path = configFile();
  editConfigFile(path, [&](const std::optional<std::string>& current) {
    if (!current) return std::optional<std::string>();
    const CodexSplit s = splitCodexConfig(fileNameOf(path), *current);
    if (!s.found) return std::optional<std::string>();
    std::string text = joinLines(s.kept);
    checkCodexEdit(fileNameOf(path), *current, text, std::nullopt);
    return std::optional<std::string>(std::move(text));
  });
}

}  // namespace corvane
