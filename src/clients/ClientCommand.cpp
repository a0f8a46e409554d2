#include "clients/ClientCommand.hpp"

#include <cstdio>

namespace corvane {

std::vector<std::string> clientIds() {
  return {"claude-desktop", "claude-code", "codex", "cursor", "vscode", "windsurf"};
}

// Connecting AI apps is not built yet: say so instead of pretending to succeed.
int runClientCommand(const std::vector<std::string>&) {
  std::fputs("corvane-mcp: this build does not have --status, --install or --uninstall yet\n",
             stderr);
  return 1;
}

}  // namespace corvane
