// Draws the setup window on the simulated desktop and a scratch home, and writes it as a PNG:
// docs/setup-window.png, for people to see the window without running it; with "x11", as the
// window looks on an X11 desktop (docs/setup-window-linux.png). The location banner names where
// this program runs from: scripts/setup-screenshot.sh runs it in the packages' installed layout.
// Usage: setup_screenshot OUTPUT.png [x11]   (QT_QPA_PLATFORM=offscreen; QT_SCALE_FACTOR=2 for 2x)

#include <stdlib.h>

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DescribedDesktop.hpp"
#include "clients/command/AllClients.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "setup/qt/SetupAppDelegate.hpp"

namespace {

void write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvane;
  const bool x11 = argc == 3 && std::string(argv[2]) == "x11";
  if (argc != 2 && !x11) {
    std::fputs("usage: setup_screenshot OUTPUT.png [x11]\n", stderr);
    return 2;
  }
  // Cursor connected here, VS Code to another copy, Codex installed; the rest not installed.
  char pattern[] = "/tmp/corvane-shot-XXXXXX";
  const std::filesystem::path home = mkdtemp(pattern);
  setenv("CORVANE_MCP_HOME", home.c_str(), 1);
  unsetenv("CODEX_HOME");
  std::filesystem::create_directories(home / ".codex");
  std::filesystem::create_directories(home / ".cursor");
  write(home / ".config/Code/User/mcp.json",
        R"({"servers": {"corvane-mcp": {"type": "stdio", "command": "/opt/old/corvane-mcp"}}})");

  QApplication app(argc, argv);
  sim::Scenario scenario = sim::demoScenario();
  scenario.grants.accessibility = x11;  // an X server with XTEST takes input at once
  sim::SimDesktop desk(scenario);
  testing::DescribedDesktop described(
      desk, DesktopFacts{.backend = "X11",
                         .display = ":0",
                         .windowManager = "Openbox",
                         .extensions = {},
                         .inputReady = "The X server has the XTEST extension: keyboard and mouse "
                                       "input can be sent."});
  Platform& platform = x11 ? static_cast<Platform&>(described) : desk;
  for (const auto& client : allClients())
    if (client->id() == "cursor") client->install(thisProgramEntry());

  int status = 0;
  {
    setupui::SetupAppDelegate delegate(platform);
    delegate.applicationDidFinishLaunching(false, false);
    QApplication::processEvents();
    if (!delegate.window()->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
      std::fprintf(stderr, "setup_screenshot: cannot write %s\n", argv[1]);
      status = 1;
    }
  }
  std::filesystem::remove_all(home);
  return status;
}
