#include "clients/CodexClient.hpp"

#include "clients/ConfigFile.hpp"
#include "clients/FindExecutable.hpp"
#include "clients/Home.hpp"
#include "clients/TomlText.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

// The line as TOML sees it: blanks around it and the CR of a CRLF line ending do not count.
// (Kept lines still keep their CR.)
std::string_view significant(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return text::trimBlanks(line);
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

}  // namespace

std::string CodexClient::configFile() const { return joinPath(Home::path(), ".codex/config.toml"); }

bool CodexClient::isOurHeader(std::string_view line) {
  const std::string_view t = significant(line);
  return t == "[mcp_servers.corvane-mcp]" || t == "[mcp_servers.\"corvane-mcp\"]" ||
         t.starts_with("[mcp_servers.corvane-mcp.") ||
         t.starts_with("[mcp_servers.\"corvane-mcp\".");
}

CodexClient::Split CodexClient::split() const {
  Split result;
  const std::string path = configFile();
  if (!pathExists(path)) return result;
  const std::string bytes = readFileBytes(path);
  if (!text::isValidUtf8(bytes))
    throw InstallError(fileNameOf(path) + " is not UTF-8 text, so it was left untouched.");

  bool inOurs = false;
  size_t start = 0;
  while (true) {
    const size_t end = bytes.find('\n', start);
    const std::string_view line =
        std::string_view(bytes).substr(start, end == std::string::npos ? end : end - start);
    const std::string_view t = significant(line);
    if (t.starts_with('[')) {
      inOurs = isOurHeader(line);
      result.found = result.found || inOurs;
      if (!inOurs) result.kept.emplace_back(line);
    } else if (inOurs) {
      if (t.starts_with("command") && t.find('=') != std::string_view::npos)
        result.command = unquoteTOML(t.substr(t.find('=') + 1));
    } else {
      result.kept.emplace_back(line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  while (!result.kept.empty() && significant(result.kept.back()).empty()) result.kept.pop_back();
  return result;
}

std::vector<std::string> CodexClient::tableLines(const ServerEntry& entry) {
  std::string env;
  for (const auto& [name, value] : entry.env)
    env += (env.empty() ? "" : ", ") + name + " = " + quoteTOML(value);
  return {"[mcp_servers.corvane-mcp]", "command = " + quoteTOML(entry.command), "args = []",
          "env = { " + env + " }"};
}

bool CodexClient::isInstalled() const {
  return pathExists(joinPath(Home::path(), ".codex")) || findExecutable("codex").has_value();
}

ClientStatus CodexClient::status(const ServerEntry& entry) const {
  Split s;
  try {
    s = split();
  } catch (const std::exception& e) {
    return ClientStatus::unreadable(errorText(e));
  }
  if (!s.found) return isInstalled() ? ClientStatus::notConnected() : ClientStatus::notInstalled();
  return s.command == entry.command ? ClientStatus::connected()
                                    : ClientStatus::connectedElsewhere();
}

void CodexClient::install(const ServerEntry& entry) const {
  std::vector<std::string> lines = split().kept;
  if (!lines.empty()) lines.emplace_back();
  for (auto& line : tableLines(entry)) lines.push_back(std::move(line));
  writeAtomically(joinLines(lines), configFile());
}

void CodexClient::uninstall() const {
  const Split s = split();
  if (!s.found) return;
  writeAtomically(joinLines(s.kept), configFile());
}

}  // namespace corvane
