#include "clients/jsonapps/JsonClient.hpp"

#include <algorithm>
#include <cstddef>
#include <exception>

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

bool JSONClient::isPresent(const Installation& installation) const {
  for (const Place& place : installation.installedPaths)
    if (pathExists(resolvePlace(place))) return true;
  for (const auto& launcher : installation.installedExecutables)
    if (findExecutable(launcher)) return true;
  return pathExists(resolvePlace(installation.config));
}

std::vector<std::string> JSONClient::configFiles() const {
  std::vector<std::string> files;
  for (const Installation& installation : f_.installations)
    if (isPresent(installation)) files.push_back(resolvePlace(installation.config));
  if (files.empty() && !f_.installations.empty())
    files.push_back(resolvePlace(f_.installations.front().config));
  return files;
}

std::string JSONClient::configFile() const {
  const std::vector<std::string> files = configFiles();
  return files.empty() ? std::string() : files.front();
}

Tree JSONClient::load(const std::string& path) { return parseConfig(path, readConfigFile(path)); }

bool JSONClient::isInstalled() const {
  return std::any_of(f_.installations.begin(), f_.installations.end(),
                     [this](const Installation& i) { return isPresent(i); });
}

ClientStatus JSONClient::statusOf(const std::string& path, bool installed,
                                  const ServerEntry& entry) const {
  Tree root;
  try {
    root = load(path);
  } catch (const std::exception& e) {
    return ClientStatus::unreadable(errorText(e));
  }
  const auto servers = root.find(f_.rootKey);
  if (servers != root.end() && servers->is_object()) {
    const auto ours = servers->find(CLIENT_SERVER_NAME);
    if (ours != servers->end() && ours->is_object()) {
      const auto command = ours->find("command");
      if (command == ours->end() || !command->is_string() ||
          !isThisProgram(command->get_ref<const std::string&>(), entry.command)) {
        return ClientStatus::connectedElsewhere();
      }
      std::map<std::string, std::string> env;
      if (const auto e = ours->find("env"); e != ours->end() && e->is_object())
        for (const auto& [name, value] : e->items())
          if (value.is_string()) env[name] = value.get<std::string>();
      return ClientStatus::connected(passedSettingsOf(env));
    }
  }
  return installed ? ClientStatus::notConnected() : ClientStatus::notInstalled();
}

std::vector<FileStatus> JSONClient::statusByFile(const ServerEntry& entry) const {
  // Without any installation found, the usual file alone is read, as the one install writes.
  const bool installed = isInstalled();
  std::vector<FileStatus> files;
  for (const std::string& path : configFiles())
    files.push_back({path, statusOf(path, installed, entry)});
  return files;
}

ClientStatus JSONClient::status(const ServerEntry& entry) const {
  return combinedStatus(statusByFile(entry));
}

namespace {

// Runs `edit` on every file, so one file that is refused does not keep the others from the
// change; the first failure is then reported.
template <typename Edit>
void editEach(const std::vector<std::string>& files, const Edit& edit) {
  std::exception_ptr first;
  for (const std::string& path : files) {
    try {
      edit(path);
    } catch (const std::exception&) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace

void JSONClient::install(const ServerEntry& entry) const {
  requireUtf8(entry);
  requireStartable(entry);
  editEach(configFiles(), [&](const std::string& path) { installAt(path, entry); });
}

void JSONClient::installAt(const std::string& path, const ServerEntry& entry) const {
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
  editEach(configFiles(), [&](const std::string& path) { uninstallAt(path); });
}

void JSONClient::uninstallAt(const std::string& path) const {
  editConfigFile(path, [&](const std::optional<std::string>& current) {
    Tree root = parseConfig(path, current);
    const auto servers = root.find(f_.rootKey);
    if (servers == root.end() || !servers->is_object() || servers->erase(CLIENT_SERVER_NAME) == 0)
      return std::optional<std::string>();
    return std::optional<std::string>(rewritten(path, current, root));
  });
}

}  // namespace corvane
