// Which role the command line and the way the process was started ask for.

#include <gtest/gtest.h>

#include "app/Role.hpp"

namespace corvane {
namespace {

TEST(Role, OptionPrecedence) {
  using Argv = std::vector<std::string>;
  const std::pair<Argv, EarlyRole> early[] = {
      {{"prog"}, EarlyRole::none},
      {{"prog", "--version", "--help"}, EarlyRole::printVersion},
      {{"prog", "-h", "--status"}, EarlyRole::printHelp},
      {{"prog", "--doctor", "--status"}, EarlyRole::clientCommand},
      {{"prog", "--install", "all"}, EarlyRole::clientCommand},
      {{"prog", "--uninstall"}, EarlyRole::clientCommand},
      {{"--version"}, EarlyRole::printVersion},  // the program path counts too
      {{"prog", "-V", "-v", "--version=2", "--Help", "--status=x"}, EarlyRole::none},
  };
  for (const auto& [argv, role] : early) EXPECT_EQ(chooseEarlyRole(argv), role) << argv.back();

  EXPECT_EQ(chooseLateRole({"prog", "--setup", "--doctor"}, false), LateRole::doctor);
  EXPECT_EQ(chooseLateRole({"prog", "--setup"}, false), LateRole::setupWindow);
  EXPECT_EQ(chooseLateRole({"prog"}, true), LateRole::setupWindow);
  EXPECT_EQ(chooseLateRole({"prog", "--doctor"}, true), LateRole::doctor);
  EXPECT_EQ(chooseLateRole({"prog", "--setupx"}, false), LateRole::server);
}

TEST(Role, LaunchedAsAppOnlyWithoutAPeerAndFromTheLauncher) {
  EXPECT_TRUE(looksLaunchedAsApp(StdinKind::other, 1));  // the null device, started by launchd
  EXPECT_FALSE(looksLaunchedAsApp(StdinKind::other, 4242));
  EXPECT_FALSE(looksLaunchedAsApp(StdinKind::terminal, 1));
  EXPECT_FALSE(looksLaunchedAsApp(StdinKind::unreadable, 1));
  EXPECT_FALSE(looksLaunchedAsApp(StdinKind::pipeSocketOrFile, 1));
}

}  // namespace
}  // namespace corvane
