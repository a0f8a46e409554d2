#pragma once
// Claude Code keeps its servers in ~/.claude.json ($CLAUDE_CONFIG_DIR/.claude.json when that is
// set), but that file is only read here (for the status): connecting and disconnecting go
// through its own `claude mcp add/remove` command at user scope, so its file stays in the format
// the tool itself writes.

#include <string>
#include <vector>

#include "clients/command/ClientModel.hpp"

namespace corvane {

class ClaudeCodeClient final : public MCPClient {
 public:
  const std::string& id() const override { return id_; }
  const std::string& name() const override { return name_; }
  const std::string& restartHint() const override { return restartHint_; }
  bool isInstalled() const override;
  ClientStatus status(const ServerEntry& entry) const override;
  std::vector<FileStatus> statusByFile(const ServerEntry& entry) const override;
  void install(const ServerEntry& entry) const override;
  void uninstall() const override;

  // Runs the tool and returns its output. Throws InstallError "claude <first two arguments>
  // failed: <output>" when it exits with a non-zero status, std::system_error when it cannot
  // be started.
  static std::string run(const std::string& executable, const std::vector<std::string>& arguments);
  // The argument lists given to the tool.
  static std::vector<std::string> removeArguments();
  static std::vector<std::string> addArguments(const ServerEntry& entry);
  // The same addition as one shell command line, for the user to run by hand.
  static std::string addCommand(const ServerEntry& entry);

 private:
  std::string id_ = "claude-code";
  std::string name_ = "Claude Code";
  std::string restartHint_ = "Start a new Claude Code session to load it.";
};

}  // namespace corvane
