#include "clients/claudecode/ClaudeCodeClient.hpp"

#include <algorithm>
#include <optional>

#include "clients/claudecode/ChildProcess.hpp"
#include "clients/files/ConfigFile.hpp"
#include "clients/files/FindExecutable.hpp"
#include "clients/files/Home.hpp"
#include "json/Json.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

const std::string NOT_FOUND = "The claude command was not found. Run this in Terminal:\n";

// With CLAUDE_CONFIG_DIR set, `claude` keeps the file inside that folder instead of the home.
std::string claudeFile() {
  return joinPath(Home::appDirectory("CLAUDE_CONFIG_DIR").value_or(Home::path()), ".claude.json");
}

// Claude Code keeps its history in the same file, which grows far beyond any other app's.
constexpr size_t MAX_CLAUDE_FILE_BYTES = 4 * MAX_CONFIG_BYTES;

std::optional<JSON> readClaudeFile() {
  const std::optional<std::string> bytes = readConfigFile(claudeFile(), MAX_CLAUDE_FILE_BYTES);
  if (!bytes || nestedDeeperThan(*bytes, MAX_CONFIG_NESTING)) return std::nullopt;
  return readJSON(*bytes, ReadMode::containerOnly);
}

// The tool, unless a scratch home is in use: the user's real Claude Code must not be changed
// then (findExecutable already declines; this keeps the rule visible where it matters).
std::optional<std::string> claudeTool() {
  if (Home::isOverridden()) return std::nullopt;
  return findExecutable("claude");
}

bool isShellSafe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("_./=:@-").find(c) != std::string_view::npos;
}

std::string shellQuote(std::string_view text) {
  if (!text.empty() && std::all_of(text.begin(), text.end(), isShellSafe)) return std::string(text);
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::vector<std::string> ClaudeCodeClient::removeArguments() {
  return {"mcp", "remove", "--scope", "user", CLIENT_SERVER_NAME};
}

// The server name comes before the variables: `claude` reads -e as an option that takes any
// number of values, so a name after them would be swallowed as one more variable.
std::vector<std::string> ClaudeCodeClient::addArguments(const ServerEntry& entry) {
  std::vector<std::string> arguments{"mcp", "add", "--scope", "user", CLIENT_SERVER_NAME};
  for (const auto& [name, value] : entry.env) {
    arguments.emplace_back("-e");
    arguments.push_back(name + "=" + value);
  }
  arguments.emplace_back("--");
  arguments.push_back(entry.command);
  return arguments;
}

std::string ClaudeCodeClient::addCommand(const ServerEntry& entry) {
  std::string line = std::string("claude mcp add --scope user ") + CLIENT_SERVER_NAME;
  for (const auto& [name, value] : entry.env) line += " -e " + shellQuote(name + "=" + value);
  return line + " -- " + shellQuote(entry.command);
}

std::string ClaudeCodeClient::run(const std::string& executable,
                                  const std::vector<std::string>& arguments) {
  const ChildResult result = runCollectingOutput(executable, arguments);
  const std::string output = text::isValidUtf8(result.output) ? result.output : std::string();
  if (result.exitStatus == 0) return output;
  std::string what = "claude";
  for (size_t i = 0; i < 2 && i < arguments.size(); ++i) what += " " + arguments[i];
  throw InstallError(what + " failed: " + std::string(text::trimWhitespaceAndNewlines(output)));
}

bool ClaudeCodeClient::isInstalled() const {
  return findExecutable("claude").has_value() || pathExists(claudeFile());
}

ClientStatus ClaudeCodeClient::status(const ServerEntry& entry) const {
  if (!isInstalled()) return ClientStatus::notInstalled();
  std::optional<JSON> root;
  try {
    root = readClaudeFile();
  } catch (const std::exception&) {
    // Claude Code rewrites this file often; a read that fails is reported as not connected.
  }
  const JSON* servers = root ? root->find("mcpServers") : nullptr;
  const JSON* ours = servers ? servers->find(CLIENT_SERVER_NAME) : nullptr;
  if (!ours || !ours->isObject()) return ClientStatus::notConnected();
  const JSON* command = ours->find("command");
  if (!command || !command->isString() || !isThisProgram(command->asString(), entry.command))
    return ClientStatus::connectedElsewhere();
  std::map<std::string, std::string> env;
  if (const JSON* e = ours->find("env"); e && e->isObject())
    for (const auto& [name, value] : e->asObject())
      if (value.isString()) env[name] = value.asString();
  return ClientStatus::connected(passedSettingsOf(env));
}

std::vector<FileStatus> ClaudeCodeClient::statusByFile(const ServerEntry& entry) const {
  return {{claudeFile(), status(entry)}};
}

void ClaudeCodeClient::install(const ServerEntry& entry) const {
  requireUtf8(entry);
  requireStartable(entry);
  const auto claude = claudeTool();
  if (!claude) throw InstallError(NOT_FOUND + addCommand(entry));
  try {
    run(*claude, removeArguments());
  } catch (const std::exception&) {
    // Usually "not configured yet"; the add below reports anything that really matters.
  }
  run(*claude, addArguments(entry));
}

void ClaudeCodeClient::uninstall() const {
  const auto claude = claudeTool();
  if (!claude) throw InstallError(NOT_FOUND + "claude mcp remove --scope user corvane-mcp");
  run(*claude, removeArguments());
}

}  // namespace corvane
