#pragma once
// Codex lists its MCP servers as TOML tables `[mcp_servers.<name>]` in ~/.codex/config.toml
// ($CODEX_HOME/config.toml when that is set).
// The file is parsed to find our entry, whatever form it has; the edit then cuts out the lines
// of our entry and appends a fresh table at the end. Every other line keeps its bytes and its
// place; only blank lines at the very end of what remains are dropped. An edit whose result is
// not valid TOML, or changes anything but our entry, is refused instead of written.

#include <string>
#include <vector>

#include "clients/command/ClientModel.hpp"
#include "clients/codex/CodexConfig.hpp"

namespace corvane {

class CodexClient final : public MCPClient {
 public:
  const std::string& id() const override { return id_; }
  const std::string& name() const override { return name_; }
  const std::string& restartHint() const override { return restartHint_; }
  bool isInstalled() const override;
  ClientStatus status(const ServerEntry& entry) const override;
  std::vector<FileStatus> statusByFile(const ServerEntry& entry) const override;
  void install(const ServerEntry& entry) const override;
  void uninstall() const override;

  // Codex's folder: CODEX_HOME when set (Home::appDirectory), else .codex under the home.
  static std::string directory();
  std::string configFile() const;
  // The file as it is now. Throws std::system_error when it cannot be read, InstallError when
  // it is not UTF-8 or not valid TOML.
  CodexSplit split() const;
  // The four lines that `install` appends.
  static std::vector<std::string> tableLines(const ServerEntry& entry);

 private:
  std::string id_ = "codex";
  std::string name_ = "OpenAI Codex";
  std::string restartHint_ = "Start a new Codex session to load it.";
};

}  // namespace corvane
