// The command line of the built executable: version and help texts, their precedence, and
// options that are not recognised (the process becomes the server).

#include <gtest/gtest.h>

#include "Subprocess.hpp"

namespace corvane::testing {
namespace {

const std::string HELP =
#ifdef __APPLE__
    "CorvaneMCP 2.1.5 - MCP server that sends keystrokes and mouse input to Mac windows.\n"
    "\n"
    "With no arguments it speaks MCP on stdin/stdout; point an MCP client at this executable.\n"
    "Double-click CorvaneMCP.app for the setup window.\n"
    "\n"
    "  --setup                 open the setup window\n"
    "  --doctor                check the Accessibility permission\n"
#else
#ifdef CORVANE_HAS_WAYLAND
    "CorvaneMCP 2.1.5 - MCP server that sends keystrokes and mouse input to Wayland (wlroots) "
    "and X11 windows.\n"
#else
    "CorvaneMCP 2.1.5 - MCP server that sends keystrokes and mouse input to X11 windows.\n"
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
    "  --install <client|all>  connect an AI app (claude-desktop, claude-code, codex, cursor, "
    "vscode, windsurf)\n"
    "  --uninstall <client>    disconnect an AI app\n"
    "  --version               print the version\n";

struct OptionCase {
  std::vector<std::string> args;
  std::string expectedOut;
};

class PrintingOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(PrintingOptions, PrintAndExitZero) {
  std::vector<std::string> argv{binaryPath()};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  const auto r = runToEnd(argv);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, GetParam().expectedOut);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, PrintingOptions,
    ::testing::Values(OptionCase{{"--version"}, "2.1.5\n"},
                      OptionCase{{"--version", "--help"}, "2.1.5\n"},
                      OptionCase{{"--help", "--version"}, "2.1.5\n"},
                      OptionCase{{"--help"}, HELP},
                      OptionCase{{"-h"}, HELP},
                      OptionCase{{"extra", "-h", "--doctor", "--status"}, HELP}));

// Misspelled options are ignored: with standard input a pipe the process is the server.
TEST(CommandLine, UnrecognisedOptionsBecomeTheServer) {
  for (const char* option : {"--Version", "-v", "--version=1", "--HELP", "help"}) {
    const auto r = runToEnd({binaryPath(), option},
                            "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n");
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n") << option;
    EXPECT_NE(r.err.find("[corvane-mcp] starting v2.1.5; "), std::string::npos) << option;
  }
}

// The connection commands win over --doctor and never start the server.
TEST(CommandLine, ConnectionCommandsPrecedeDoctor) {
  const auto r = runToEnd({binaryPath(), "--doctor", "--status"}, "",
                          {{"CORVANE_MCP_HOME", "/nonexistent-home"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("CorvaneMCP 2.1.5 at ")) << r.out;
  EXPECT_EQ(r.err.find("starting v"), std::string::npos);
  EXPECT_EQ(r.err.find("--doctor yet"), std::string::npos);
}

// Standard input the null device with an ordinary parent: the server, which ends at once.
TEST(CommandLine, NullDeviceInputWithAnOrdinaryParentIsTheServer) {
  Subprocess p({binaryPath()}, {}, "/dev/null");
  const auto r = p.wait();
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("stdin closed; exiting"), std::string::npos);
}

}  // namespace
}  // namespace corvane::testing
