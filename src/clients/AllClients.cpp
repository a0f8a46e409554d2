#include "clients/AllClients.hpp"

#include "clients/ClaudeCodeClient.hpp"
#include "clients/CodexClient.hpp"
#include "clients/JsonClient.hpp"

namespace corvane {
namespace {

std::vector<std::unique_ptr<const MCPClient>> makeClients() {
  std::vector<std::unique_ptr<const MCPClient>> clients;
  clients.push_back(std::make_unique<JSONClient>(JSONClient::Fields{
      .id = "claude-desktop",
      .name = "Claude Desktop",
      .configPath = "Library/Application Support/Claude/claude_desktop_config.json",
      .rootKey = "mcpServers",
      .includeType = false,
      .installedPaths = {"/Applications/Claude.app", "Library/Application Support/Claude"},
      .restartHint = "Quit and reopen Claude Desktop to load it."}));
  clients.push_back(std::make_unique<ClaudeCodeClient>());
  clients.push_back(std::make_unique<CodexClient>());
  clients.push_back(std::make_unique<JSONClient>(JSONClient::Fields{
      .id = "cursor",
      .name = "Cursor",
      .configPath = ".cursor/mcp.json",
      .rootKey = "mcpServers",
      .includeType = false,
      .installedPaths = {"/Applications/Cursor.app", ".cursor"},
      .restartHint = "Restart Cursor to load it."}));
  clients.push_back(std::make_unique<JSONClient>(JSONClient::Fields{
      .id = "vscode",
      .name = "VS Code",
      .configPath = "Library/Application Support/Code/User/mcp.json",
      .rootKey = "servers",
      .includeType = true,
      .installedPaths = {"/Applications/Visual Studio Code.app",
                         "Library/Application Support/Code"},
      .restartHint = "Reload the VS Code window to load it."}));
  clients.push_back(std::make_unique<JSONClient>(JSONClient::Fields{
      .id = "windsurf",
      .name = "Windsurf",
      .configPath = ".codeium/windsurf/mcp_config.json",
      .rootKey = "mcpServers",
      .includeType = false,
      .installedPaths = {"/Applications/Windsurf.app", ".codeium/windsurf"},
      .restartHint = "Restart Windsurf to load it."}));
  return clients;
}

}  // namespace

const std::vector<std::unique_ptr<const MCPClient>>& allClients() {
  static const auto clients = makeClients();
  return clients;
}

}  // namespace corvane
