#include "clients/JsonClient.hpp"

#include <algorithm>

#include "clients/ConfigFile.hpp"
#include "clients/Home.hpp"

namespace corvane {
namespace {

bool onlyWhiteSpace(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

JSON entryObject(const ServerEntry& entry, bool includeType) {
  JSON::Object env;
  for (const auto& [name, value] : entry.env) env.emplace(name, JSON(value));
  JSON object = JSON::object({{"command", entry.command}, {"env", JSON(std::move(env))}});
  if (includeType) object.set("type", "stdio");
  return object;
}

}  // namespace

std::string JSONClient::configFile() const { return joinPath(Home::path(), f_.configPath); }

JSON::Object JSONClient::load() const {
  const std::string path = configFile();
  if (!pathExists(path)) return {};
  const std::string bytes = readFileBytes(path);
  if (onlyWhiteSpace(bytes)) return {};
  std::optional<JSON> root = readJSON(bytes, ReadMode::containerOnly);
  if (!root || !root->isObject())
    throw InstallError(fileNameOf(path) +
                       " is not plain JSON (comments or a syntax error), so it was left "
                       "untouched.");
  return std::move(root->asObject());
}

bool JSONClient::isInstalled() const {
  const std::string home = Home::path();
  for (const auto& place : f_.installedPaths)
    if (pathExists(place.starts_with('/') ? place : joinPath(home, place))) return true;
  return pathExists(configFile());
}

ClientStatus JSONClient::status(const ServerEntry& entry) const {
  JSON::Object root;
  try {
    root = load();
  } catch (const std::exception& e) {
    return ClientStatus::unreadable(errorText(e));
  }
  const auto servers = root.find(f_.rootKey);
  const JSON* ours = servers != root.end() ? servers->second.find(CLIENT_SERVER_NAME) : nullptr;
  if (ours && ours->isObject()) {
    const JSON* command = ours->find("command");
    return command && command->isString() && command->asString() == entry.command
               ? ClientStatus::connected()
               : ClientStatus::connectedElsewhere();
  }
  return isInstalled() ? ClientStatus::notConnected() : ClientStatus::notInstalled();
}

void JSONClient::install(const ServerEntry& entry) const {
  JSON::Object root = load();
  JSON& servers = root[f_.rootKey];
  // A member of another kind is replaced: the app could not have read servers from it anyway.
  if (!servers.isObject()) servers = JSON::object();
  servers.set(CLIENT_SERVER_NAME, entryObject(entry, f_.includeType));
  save(std::move(root));
}

void JSONClient::uninstall() const {
  JSON::Object root = load();
  const auto servers = root.find(f_.rootKey);
  if (servers == root.end() || !servers->second.isObject()) return;
  if (servers->second.asObject().erase(CLIENT_SERVER_NAME) == 0) return;
  save(std::move(root));
}

void JSONClient::save(JSON::Object root) const {
  const std::string path = configFile();
  std::optional<std::string> text =
      writeJSON(JSON(std::move(root)), WriteMode::prettySortedContainer);
  // The reader already refuses numbers a double cannot hold; this only guards the writer.
  if (!text)
    throw InstallError(fileNameOf(path) +
                       " holds a number too large to write back, so it was left untouched.");
  writeAtomically(*text + "\n", path);
}

}  // namespace corvane
