// Entry point and the one place objects are built: it picks the role from the command line,
// makes the platform, builds the engine over it and hands them to the role. Every path ends the
// process with an exit status.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/CrashRelease.hpp"
#include "app/Doctor.hpp"
#include "app/Instructions.hpp"
#include "app/Lifecycle.hpp"
#include "app/Role.hpp"
#include "app/Usage.hpp"
#include "base/Environment.hpp"
#include "os/ExecutablePath.hpp"
#include "base/Log.hpp"
#include "base/Version.hpp"
#include "clients/command/ClientCommand.hpp"
#include "disclaim/Relaunch.hpp"
#include "engine/Engine.hpp"
#include "engine/Permissions.hpp"
#include "keys/Config.hpp"
#include "mcp/McpServer.hpp"
#include "platform/PlatformFactory.hpp"
#include "os/SystemProcess.hpp"
#include "setup/SetupWindow.hpp"
#include "tools/RegisterTools.hpp"

using namespace corvane;

int main(int argc, char** argv) {
  blockTerminationSignals();
  rememberProgramArgument(argc > 0 ? argv[0] : "");
  const std::vector<std::string> args(argv, argv + argc);

  const EarlyRole early = chooseEarlyRole(args);
  if (early != EarlyRole::none) unblockTerminationSignals();
  switch (early) {
    case EarlyRole::printVersion:
      std::printf("%.*s\n", static_cast<int>(serverVersion.size()), serverVersion.data());
      return 0;
    case EarlyRole::printHelp:
      std::printf("%s\n", buildUsage(clientIds()).c_str());
      return 0;
    case EarlyRole::clientCommand:
      return runClientCommand(args);
    case EarlyRole::none:
      break;
  }

  // The environment is read once; the settings and the desktop backend come from it and stay
  // for the rest of the process. A bad backend choice stops here.
  const Environment env = environmentSnapshot();
  if (const auto crashed = crashedRunToReleaseAfter(env)) {
    // Started by a server that crashed: once it is gone, making the backend releases what it
    // held (every backend does that first), and that is all.
    unblockTerminationSignals();
    waitForEnd(*crashed, 60);
    try {
      makePlatform(env, argc > 0 ? argv[0] : "corvane-mcp");
    } catch (const PlatformStartupError&) {
    }
    return 0;
  }
  const Settings settings = readSettings(env);
  std::unique_ptr<Platform> platform;
  try {
    platform = makePlatform(env, argc > 0 ? argv[0] : "corvane-mcp");
  } catch (const PlatformStartupError& e) {
    log(e.what());
    return 2;
  }
  if (const auto status =
          relaunchDisclaimedIfNeeded(args, env, platform->processIdentity(), executablePath())) {
    // The copy ran as the server; its forwarding thread still waits for signals, so nothing
    // here is torn down.
    std::fflush(nullptr);
    _exit(*status);
  }
  // Logged after the relaunch, so that a relaunched server names its desktop once, from the copy.
  log(platform->description());
  Engine engine(*platform, settings, [](std::string_view line) { corvane::log(line); });

  switch (chooseLateRole(args, launchedAsApp())) {
    case LateRole::doctor:
      unblockTerminationSignals();
      return doctor(engine, std::cout);
    case LateRole::setupWindow:
      unblockTerminationSignals();
      return runSetupWindow(argc, argv, *platform);
    case LateRole::server:
      break;
  }
  os::keepLargeBlocks();
  MCPServer server{std::string(serverName), std::string(serverVersion), std::string(instructions)};
  registerTools(server, engine);
  // The one thing the server leaves behind in another app: the mirror's mouse mode.
  const ServerRole role{server, *platform, settings, responsibleLogName(responsibleApp(*platform)),
                        [&engine] { engine.mouseMode().chordLeave(); }};
  prepareCrashRelease();
  runServerRole(role);
}
