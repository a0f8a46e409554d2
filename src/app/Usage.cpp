#include "app/Usage.hpp"

#include "base/Version.hpp"

namespace corvane {

std::string buildUsage(const std::vector<std::string>& clientIds) {
  std::string ids;
  for (const auto& id : clientIds) ids += (ids.empty() ? "" : ", ") + id;
  std::string usage = "CorvaneMCP ";
  usage += serverVersion;
  usage +=
#ifdef __APPLE__
      " - MCP server that sends keystrokes and mouse input to Mac windows.\n"
      "\n"
      "With no arguments it speaks MCP on stdin/stdout; point an MCP client at this executable.\n"
      "Double-click CorvaneMCP.app for the setup window.\n"
      "\n"
      "  --setup                 open the setup window\n"
      "  --doctor                check the Accessibility permission\n"
#else
      // The desktops this build can drive; the simulated one is always there.
#if defined(CORVANE_HAS_WAYLAND) && defined(CORVANE_HAS_X11)
      " - MCP server that sends keystrokes and mouse input to Wayland (wlroots) and X11 "
      "windows.\n"
#elif defined(CORVANE_HAS_X11)
      " - MCP server that sends keystrokes and mouse input to X11 windows.\n"
#else
      " - MCP server that sends keystrokes and mouse input to desktop windows (this build drives "
      "none but the simulated one).\n"
#endif
      "\n"
      "With no arguments it speaks MCP on stdin/stdout; point an MCP client at this executable.\n"
      "Run corvane-mcp --setup (or CorvaneMCP Setup in the app menu, once installed) for the "
      "setup window.\n"
      "\n"
      "  --setup                 open the setup window\n"
      "  --doctor                check the desktop: display, window manager, extensions, protocols\n"
#endif
      "  --status                show which AI apps are connected\n"
      "  --install <client|all>  connect an AI app (" + ids + ")\n"
      "  --uninstall <client>    disconnect an AI app\n"
      "  --version               print the version";
  return usage;
}

}  // namespace corvane
