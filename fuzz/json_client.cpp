// An AI app's JSON configuration file holding the input's bytes, in a scratch home
// (CORVANE_MCP_HOME), then status, install, status, uninstall and status through every JSON
// client (they differ in the servers member and in whether the entry has a type).
//
// Checked beyond the sanitizers:
// - a file install refuses is left as it was;
// - after install the status is connected, and every member but the servers member reads back
//   as it was read before (the servers member keeps every other server);
// - after uninstall the status is neither connected nor connected elsewhere, and the file reads
//   back as after install without our entry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "Scratch.hpp"
#include "clients/command/AllClients.hpp"
#include "clients/files/ConfigFile.hpp"
#include "clients/jsonapps/JsonClient.hpp"
#include "clients/jsonapps/JsonNumbers.hpp"

namespace {

using namespace corvane;

const ServerEntry ENTRY{"/opt/corvane/bin/corvane-mcp", {{"KEYS_DEFAULT_APP", "Corvane"}}};

void check(bool holds, const char* what) {
  if (!holds) fuzz::violated("json_client", what);
}

using Json = nlohmann::json;

// The object without the servers member.
Json without(Json root, const std::string& key) {
  root.erase(key);
  return root;
}

std::string fileNow(const std::string& path) { return readConfigFile(path).value_or(""); }

void exercise(const JSONClient& client, std::string_view bytes) {
  const std::string path = client.configFile();
  fuzz::writeFile(path, bytes);
  const ClientStatus before = client.status(ENTRY);

  Json original;
  try {
    original = client.load();
  } catch (const InstallError&) {
    check(before.kind() == ClientStatus::Case::unreadable, "an unloadable file has a status");
    try {
      client.install(ENTRY);
      check(false, "install went through on a file that does not load");
    } catch (const InstallError&) {
    }
    check(fileNow(path) == bytes, "a refused file was changed");
    return;
  }
  check(before.kind() != ClientStatus::Case::unreadable, "a loadable file reads as unreadable");

  // VS Code alone keeps its servers under another member.
  const std::string rootKey = client.id() == "vscode" ? "servers" : "mcpServers";
  try {
    client.install(ENTRY);
  } catch (const InstallError&) {
    // A file that loads is not refused, unless a number of it would not survive the rewrite
    // (another server's settings would change unseen); then it is left as it was.
    check(firstUnkeptNumber(bytes).has_value(), "install refused a file that loads");
    check(fileNow(path) == bytes, "a refused file was changed");
    return;
  }
  check(client.status(ENTRY) == ClientStatus::connected(), "not connected after install");
  const Json installed = client.load();
  check(without(installed, rootKey) == without(original, rootKey),
        "install changed members beside the servers");
  if (const auto servers = original.find(rootKey);
      servers != original.end() && servers->is_object()) {
    Json others = *servers;
    others.erase(CLIENT_SERVER_NAME);
    Json kept = installed.at(rootKey);
    kept.erase(CLIENT_SERVER_NAME);
    check(kept == others, "install changed another server");
  }

  client.uninstall();
  const ClientStatus after = client.status(ENTRY);
  check(after != ClientStatus::connected() && after != ClientStatus::connectedElsewhere(),
        "still connected after uninstall");
  Json expected = installed;
  expected.at(rootKey).erase(CLIENT_SERVER_NAME);
  check(client.load() == expected, "uninstall changed more than our entry");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("CORVANE_MCP_HOME", fuzz::scratchFolder().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::bytesOf(data, size);
  for (const auto& client : allClients())
    if (const auto* json = dynamic_cast<const JSONClient*>(client.get())) exercise(*json, bytes);
  return 0;
}
