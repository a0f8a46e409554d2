#include "app/Usage.hpp"

#include "base/Version.hpp"

namespace corvane {

std::string buildUsage(const std::vector<std::string>& clientIds) {
  std::string ids;
  for (const auto& id : clientIds) ids += (ids.empty() ? "" : ", ") + id;
  std::string usage = "CorvaneMCP ";
  usage += serverVersion;
  usage +=
      " - MCP server that sends keystrokes and mouse input to Mac windows.\n"
      "\n"
      "With no arguments it speaks MCP on stdin/stdout; point an MCP client at this executable.\n"
      "Double-click CorvaneMCP.app for the setup window.\n"
      "\n"
      "  --setup                 open the setup window\n"
      "  --doctor                check the Accessibility permission\n"
      "  --status                show which AI apps are connected\n"
      "  --install <client|all>  connect an AI app (" + ids + ")\n"
      "  --uninstall <client>    disconnect an AI app\n"
      "  --version               print the version";
  return usage;
}

}  // namespace corvane
