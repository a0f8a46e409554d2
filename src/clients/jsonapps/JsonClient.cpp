#include "clients/jsonapps/JsonClient.hpp"

#include <algorithm>
#include <cstddef>

#include "clients/files/ConfigEdit.hpp"
#include "clients/files/ConfigFile.hpp"
#include "clients/files/FindExecutable.hpp"
#include "clients/files/Home.hpp"
#include "clients/jsonapps/JsonNumbers.hpp"
#include "json/Json.hpp"

namespace corvane {
namespace {

using Tree = nlohmann::json;  // std::map objects: every object is written with sorted keys

bool onlyWhiteSpace(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// No number of the file may change in a rewrite: another server's settings would change
// silently while the user is told "Connected".
void requireKeptNumbers(const std::string& path, std::string_view bytes) {
  const std::optional<UnkeptNumber> number = firstUnkeptNumber(bytes);
  if (!number) return;
  // A number thousands of digits long is named by its start.
  constexpr size_t SHOWN = 40;
  const std::string shown =
      number->text.size() > SHOWN ? number->text.substr(0, SHOWN) + "..." : number->text;
  throw InstallError(fileNameOf(path) + " has the number " + shown + " on line " +
                     std::to_string(number->line) +
                     ", which CorvaneMCP cannot write back unchanged, so it was left untouched.");
}

Tree parseConfig(const std::string& path, const std::optional<std::string>& bytes) {
  if (!bytes || onlyWhiteSpace(*bytes)) return Tree::object();
  if (nestedDeeperThan(*bytes, MAX_CONFIG_NESTING))
    throw InstallError(fileNameOf(path) + " nests arrays or objects more than " +
                       std::to_string(MAX_CONFIG_NESTING) +
                       " levels deep, so it was left untouched.");
  Tree root = Tree::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  // A number beyond a double's range is valid JSON that the parser cannot hold.
  if (root.is_discarded()) requireKeptNumbers(path, *bytes);
  if (root.is_discarded() || !root.is_object())
    throw InstallError(fileNameOf(path) +
                       " is not plain JSON (comments or a syntax error), so it was left "
                       "untouched.");
  return root;
}

Tree entryObject(const ServerEntry& entry, bool includeType) {
  Tree env = Tree::object();
  for (const auto& [name, value] : entry.env) env[name] = value;
  Tree object = Tree::object();
  object["command"] = entry.command;
  object["env"] = std::move(env);
  if (includeType) object["type"] = "stdio";
  return object;
}

// The new text of the file that held `current`.
std::string rewritten(const std::string& path, const std::optional<std::string>& current,
                      const Tree& root) {
  if (current) requireKeptNumbers(path, *current);
  // Strict: the file was valid UTF-8 and so is the entry (requireUtf8), nothing to replace.
  return root.dump(2, ' ', /*ensure_ascii=*/false, Tree::error_handler_t::strict) + "\n";
}

}  // namespace

std::string JSONClient::configFile() const { return joinPath(Home::path(), f_.configPath); }

Tree JSONClient::load() const {
  const std::string path = configFile();
  return parseConfig(path, readConfigFile(path));
}

bool JSONClient::isInstalled() const {
  const std::string home = Home::path();
  for (const auto& place : f_.installedPaths)
    if (pathExists(place.starts_with('/') ? place : joinPath(home, place))) return true;
  for (const auto& launcher : f_.installedExecutables)
    if (findExecutable(launcher)) return true;
  return pathExists(configFile());
}

ClientStatus JSONClient::status(const ServerEntry& entry) const {
  Tree root;
  try {
    root = load();
  } catch (const std::exception& e) {
    return ClientStatus::unreadable(errorText(e));
  }
  const auto servers = root.find(f_.rootKey);
  if (servers != root.end() && servers->is_object()) {
    const auto ours = servers->find(CLIENT_SERVER_NAME);
    if (ours != servers->end() && ours->is_object()) {
      const auto command = ours->find("command");
      if (command == ours->end() || !command->is_string() ||
          command->get_ref<const std::string&>() != entry.command) {
        return ClientStatus::connectedElsewhere();
      }
      std::map<std::string, std::string> env;
      if (const auto e = ours->find("env"); e != ours->end() && e->is_object())
        for (const auto& [name, value] : e->items())
          if (value.is_string()) env[name] = value.get<std::string>();
      return ClientStatus::connected(passedSettingsOf(env));
    }
  }
  return isInstalled() ? ClientStatus::notConnected() : ClientStatus::notInstalled();
}

void JSONClient::install(const ServerEntry& entry) const {
  requireUtf8(entry);
  requireStartable(entry);
  const std::string path = configFile();
  editConfigFile(path, [&](const std::optional<std::string>& current) {
    Tree root = parseConfig(path, current);
    Tree& servers = root[f_.rootKey];
    // A member of another kind is replaced: the app could not have read servers from it anyway.
    if (!servers.is_object()) servers = Tree::object();
    servers[CLIENT_SERVER_NAME] = entryObject(entry, f_.includeType);
    return std::optional<std::string>(rewritten(path, current, root));
  });
}

void JSONClient::uninstall() const {
  const std::string path = configFile();
  editConfigFile(path, [&](const std::optional<std::string>& current) {
    Tree root = parseConfig(path, current);
    const auto servers = root.find(f_.rootKey);
    if (servers == root.end() || !servers->is_object() || servers->erase(CLIENT_SERVER_NAME) == 0)
      return std::optional<std::string>();
    return std::optional<std::string>(rewritten(path, current, root));
  });
}

}  // namespace corvane
