// The setup window module's one exported function: checks that the executable is of the same
// build and that a display is there, then runs the application until it quits.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "base/Version.hpp"
#include "os/ExecutablePath.hpp"
#include "setup/SetupModule.hpp"
#include "setup/qt/DisplayCheck.hpp"
#include "setup/qt/SetupAppDelegate.hpp"
#include "setup/qt/ToolkitDesktop.hpp"

extern "C" __attribute__((visibility("default"))) int corvane_setup_run(
    const corvane::SetupModuleCall* call) {
  using namespace corvane;
  if (!call || call->size != sizeof(SetupModuleCall) || std::strcmp(call->version, serverVersion.data()) != 0) {
    std::fputs("corvane-mcp: cannot open the setup window: its module belongs to another build of "
               "CorvaneMCP\n",
               stderr);
    return 1;
  }
  if (const auto why = setupui::missingDisplay()) {
    std::fputs(setupui::noDisplayLine(*why).c_str(), stderr);
    return 1;
  }
  // This module keeps its own copy of the path helpers; give it the same fallback.
  rememberProgramArgument(call->argc > 0 ? call->argv[0] : "");

  int argc = call->argc;
  QApplication app(argc, call->argv);
  QApplication::setApplicationName("CorvaneMCP");
  QApplication::setQuitOnLastWindowClosed(true);
  // The app bundle starts as a background agent (a server must not show in the Dock); the
  // setup window is an ordinary app with a Dock icon and a menu bar.
  call->platform->desktop().becomeRegularApp();
  setupui::SetupPlatform platform(*call->platform);
  setupui::SetupAppDelegate delegate(platform);
  QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
  QApplication::exec();
  return 0;
}
