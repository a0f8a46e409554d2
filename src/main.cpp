// Entry point: builds the server and its tools, then hands control to the role the command
// line asks for. Every path ends the process with an exit status.

#include <cstdio>
#include <string>
#include <vector>

#include "app/Doctor.hpp"
#include "app/Instructions.hpp"
#include "app/Lifecycle.hpp"
#include "app/Role.hpp"
#include "app/Usage.hpp"
#include "base/Version.hpp"
#include "base/ExecutablePath.hpp"
#include "clients/ClientCommand.hpp"
#include "disclaim/Relaunch.hpp"
#include "engine/Engine.hpp"
#include "engine/Permissions.hpp"
#include "keys/Config.hpp"
#include "base/Log.hpp"
#include "mcp/McpServer.hpp"
#include "platform/PlatformFactory.hpp"
#include "platform/SystemProcess.hpp"
#include "setup/SetupWindow.hpp"
#include "tools/RegisterTools.hpp"

using namespace corvane;

int main(int argc, char** argv) {
  blockTerminationSignals();
  rememberProgramArgument(argc > 0 ? argv[0] : "");
  static MCPServer server{std::string(serverName), std::string(serverVersion),
                          std::string(instructions)};
  registerTools(server);
  const std::string usage = buildUsage(clientIds());
  const std::vector<std::string> args(argv, argv + argc);

  const EarlyRole early = chooseEarlyRole(args);
  if (early != EarlyRole::none) unblockTerminationSignals();
  switch (early) {
    case EarlyRole::printVersion:
      std::printf("%.*s\n", static_cast<int>(serverVersion.size()), serverVersion.data());
      return 0;
    case EarlyRole::printHelp:
      std::printf("%s\n", usage.c_str());
      return 0;
    case EarlyRole::clientCommand:
      return runClientCommand(args);
    case EarlyRole::none:
      break;
  }

  // The desktop backend is chosen once, for the rest of the process; a bad choice stops here.
  try {
    setProcessPlatform(makePlatform(Config::env(), argc > 0 ? argv[0] : "corvane-mcp"));
  } catch (const PlatformStartupError& e) {
    log(e.what());
    return 2;
  }
  // Logged after the relaunch, so that a relaunched server names its desktop once, from the copy.
  relaunchDisclaimedIfNeeded(args);
  log(processPlatform().description());

  switch (chooseLateRole(args, launchedAsApp())) {
    case LateRole::doctor:
      unblockTerminationSignals();
      return doctor();
    case LateRole::setupWindow:
      unblockTerminationSignals();
      return runSetupWindow(argc, argv);
    case LateRole::server:
      os::keepLargeBlocks();
      // The one thing the server leaves behind in another app: the mirror's mouse mode.
      setShutdownRestore([] { Engine::shared().chordLeave(); });
      runServerRole(server, responsibleLogName(responsibleApp(processPlatform())));
  }
}
