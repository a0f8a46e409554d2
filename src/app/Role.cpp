#include "app/Role.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace corvane {
namespace {

bool has(const std::vector<std::string>& argv, const char* option) {
  return std::find(argv.begin(), argv.end(), option) != argv.end();
}

}  // namespace

EarlyRole chooseEarlyRole(const std::vector<std::string>& argv) {
  if (has(argv, "--version")) return EarlyRole::printVersion;
  if (has(argv, "--help") || has(argv, "-h")) return EarlyRole::printHelp;
  if (has(argv, "--status") || has(argv, "--install") || has(argv, "--uninstall"))
    return EarlyRole::clientCommand;
  return EarlyRole::none;
}

LateRole chooseLateRole(const std::vector<std::string>& argv, bool launchedAsApp) {
  if (has(argv, "--doctor")) return LateRole::doctor;
  if (has(argv, "--setup") || launchedAsApp) return LateRole::setupWindow;
  return LateRole::server;
}

bool looksLaunchedAsApp(StdinKind stdinKind, int parentPid) {
  return stdinKind == StdinKind::other && parentPid == 1;
}

bool launchedAsApp() {
  StdinKind kind = StdinKind::other;
  struct stat st {};
  if (isatty(STDIN_FILENO)) kind = StdinKind::terminal;
  else if (fstat(STDIN_FILENO, &st) != 0) kind = StdinKind::unreadable;
  else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISREG(st.st_mode)) kind = StdinKind::pipeSocketOrFile;
  return looksLaunchedAsApp(kind, getppid());
}

}  // namespace corvane
