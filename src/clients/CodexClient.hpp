#pragma once
// Codex lists its MCP servers as TOML tables `[mcp_servers.<name>]` in ~/.codex/config.toml.
// The file is not parsed: it is walked line by line, our table (with its sub-tables) is cut out
// and a fresh one appended at the end. Every other line keeps its bytes and its place; only
// blank lines at the very end of what remains are dropped.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clients/ClientModel.hpp"

namespace corvane {

class CodexClient final : public MCPClient {
 public:
  struct Split {
    std::vector<std::string> kept;       // the file's lines without our tables, no blank tail
    std::optional<std::string> command;  // the last `command` value read in our tables
    bool found = false;                  // whether a header of ours was seen
  };

  const std::string& id() const override { return id_; }
  const std::string& name() const override { return name_; }
  const std::string& restartHint() const override { return restartHint_; }
  bool isInstalled() const override;
  ClientStatus status(const ServerEntry& entry) const override;
  void install(const ServerEntry& entry) const override;
  void uninstall() const override;

  std::string configFile() const;
  // Throws std::system_error when the file cannot be read, InstallError when it is not UTF-8.
  Split split() const;
  // Whether the line opens our table or one of its sub-tables.
  static bool isOurHeader(std::string_view line);
  // The four lines that `install` appends.
  static std::vector<std::string> tableLines(const ServerEntry& entry);

 private:
  std::string id_ = "codex";
  std::string name_ = "OpenAI Codex";
  std::string restartHint_ = "Start a new Codex session to load it.";
};

}  // namespace corvane
