#include "clients/command/ClientCommand.hpp"

#include <algorithm>
#include <cstdio>

#include "base/Environment.hpp"
#include "base/Version.hpp"
#include "clients/command/AllClients.hpp"
#include "clients/command/InstallLocation.hpp"
#include "clients/command/OtherCopy.hpp"

namespace corvane {
namespace {

constexpr size_t COLUMN_WIDTH = 15;

// Flushed per line so that a terminal or a pipe sees each app's result as it happens, even
// while a later app's tool is still running.
void printLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string column(const std::string& text) {
  std::string cell = text.substr(0, COLUMN_WIDTH);
  cell.resize(COLUMN_WIDTH, ' ');
  return cell;
}

std::string joinedIds() {
  std::string ids;
  for (const auto& id : clientIds()) ids += (ids.empty() ? "" : ", ") + id;
  return ids;
}

// On Linux an app's file moves with XDG_CONFIG_HOME and VS Code may be a Flatpak, so --status
// says where it looked, and a developer's build often sits beside a package, so --install says
// which copy it connected. A Mac's places are fixed and its output stays as it always was.
#ifdef __APPLE__
constexpr bool LINUX_LINES = false;
#else
constexpr bool LINUX_LINES = true;
#endif

// Under the label, in its column: each file read, with its own label when there are several.
void printFiles(const std::vector<FileStatus>& files) {
  const std::string indent(2 + 2 * (COLUMN_WIDTH + 1), ' ');
  for (const FileStatus& file : files)
    printLine(indent + "file: " + file.path +
              (files.size() > 1 ? " (" + file.status.label() + ")" : ""));
}

int printStatus(const ServerEntry& entry) {
  printLine("CorvaneMCP " + std::string(serverVersion) + " at " + entry.command);
  if (InstallLocation::translocated())
    printLine(
        "WARNING: running from a temporary (translocated) path - move CorvaneMCP to "
        "Applications first.");
  for (const auto& client : allClients()) {
    printLine("  " + column(client->id()) + " " + column(client->name()) + " " +
              client->status(entry).label());
    if (LINUX_LINES) printFiles(client->statusByFile(entry));
  }
  return 0;
}

// Whether uninstalling finds an entry to remove in any file the app reads.
bool hasEntry(const MCPClient& client, const ServerEntry& entry) {
  const auto noEntry = [](const ClientStatus& status) {
    return status.kind() == ClientStatus::Case::notConnected ||
           status.kind() == ClientStatus::Case::notInstalled;
  };
  const std::vector<FileStatus> files = client.statusByFile(entry);
  if (files.empty()) return !noEntry(client.status(entry));
  return std::any_of(files.begin(), files.end(),
                     [&](const FileStatus& file) { return !noEntry(file.status); });
}

// Said once per connected app, so nobody wonders later why the app drives no real desktop.
void printPassedThrough(const ServerEntry& entry, const MCPClient& client) {
  for (const std::string& sentence : passedOnSentences(entry, client.name())) printLine(sentence);
}

}  // namespace

std::vector<std::string> clientIds() {
  std::vector<std::string> ids;
  for (const auto& client : allClients()) ids.push_back(client->id());
  return ids;
}

std::optional<std::vector<const MCPClient*>> pick(const std::optional<std::string>& target) {
  if (!target) return std::nullopt;
  std::vector<const MCPClient*> picked;
  for (const auto& client : allClients()) {
    if (*target == "all" ? client->isInstalled() : client->id() == *target)
      picked.push_back(client.get());
  }
  if (*target != "all" && picked.empty()) return std::nullopt;
  return picked;
}

int runClientCommand(const std::vector<std::string>& argv) {
  const ServerEntry entry = thisProgramEntry();
  const auto find = [&argv](const char* option) {
    return std::find(argv.begin(), argv.end(), option);
  };
  if (find("--status") != argv.end()) return printStatus(entry);

  std::string option;
  std::optional<std::string> target;
  for (const char* candidate : {"--install", "--uninstall"}) {
    const auto found = find(candidate);
    if (found == argv.end()) continue;
    option = candidate;
    if (found + 1 != argv.end()) target = *(found + 1);
    break;
  }
  if (option.empty()) return 2;

  const auto clients = pick(target);
  if (!clients) {
    printLine("Usage: CorvaneMCP " + option + " <client|all>   clients: " + joinedIds());
    return 2;
  }
  const bool connect = option == "--install";
  if (connect && InstallLocation::translocated()) {
    printLine(
        "CorvaneMCP is running from a temporary location. Move it to Applications, then try "
        "again.");
    return 1;
  }

  if (clients->empty()) {
    printLine(connect ? "No AI app was found on this machine; connect one by name with --install "
                        "<client>, one of: " + joinedIds() + "."
                      : "No AI app was found on this machine, so there is nothing to disconnect.");
    return 0;
  }
  int status = 0;
  bool anyConnected = false;
  for (const MCPClient* client : *clients) {
    try {
      if (!connect) {
        // Said as it is rather than "Disconnected": nothing was there to take away.
        if (!hasEntry(*client, entry)) {
          printLine(client->name() + " had no corvane-mcp entry; nothing to remove.");
          continue;
        }
      }
      if (connect) client->install(entry);
      else client->uninstall();
      printLine((connect ? "Connected " : "Disconnected ") + client->name() + ". " +
                client->restartHint());
      if (connect) printPassedThrough(entry, *client);
      anyConnected = anyConnected || connect;
    } catch (const std::exception& e) {
      printLine(client->name() + ": " + errorText(e));
      status = 1;
    }
  }
  if (LINUX_LINES && anyConnected) {
    const auto path = environmentValue("PATH");
    for (const std::string& line :
         otherCopyNote(entry.command, path ? path->c_str() : nullptr, *target))
      printLine(line);
  }
  return status;
}

}  // namespace corvane
