#include "clients/command/AllClients.hpp"

#include "clients/claudecode/ClaudeCodeClient.hpp"
#include "clients/codex/CodexClient.hpp"
#include "clients/jsonapps/JsonClient.hpp"
#include "clients/jsonapps/JsonClientPlaces.hpp"

namespace corvane {
namespace {

std::unique_ptr<const MCPClient> jsonClient(std::string_view id) {
  return std::make_unique<JSONClient>(jsonClientFields(BUILD_CLIENT_OS, id));
}

std::vector<std::unique_ptr<const MCPClient>> makeClients() {
  std::vector<std::unique_ptr<const MCPClient>> clients;
  clients.push_back(jsonClient("claude-desktop"));
  clients.push_back(std::make_unique<ClaudeCodeClient>());
  clients.push_back(std::make_unique<CodexClient>());
  clients.push_back(jsonClient("cursor"));
  clients.push_back(jsonClient("vscode"));
  clients.push_back(jsonClient("windsurf"));
  return clients;
}

}  // namespace

const std::vector<std::unique_ptr<const MCPClient>>& allClients() {
  static const auto clients = makeClients();
  return clients;
}

}  // namespace corvane
