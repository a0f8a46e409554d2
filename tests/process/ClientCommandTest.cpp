// The connection commands as a terminal user runs them: --status, --install and --uninstall,
// their exact output lines and exit statuses, over a scratch home.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "AppPlaces.hpp"
#include "ScratchHome.hpp"
#include "Subprocess.hpp"
#include "json/Json.hpp"

namespace corvane::testing {
namespace {

const std::string IDS = "claude-desktop, claude-code, codex, cursor, vscode, windsurf";
const std::string SCENARIO =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures/desktop.json")
        .string();

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : path;
}

std::string connectedTo(const std::string& root, const std::string& command) {
  return R"({")" + root + R"(": {"corvane-mcp": {"command": ")" + command + R"("}}})";
}

using Variables = std::map<std::string, std::optional<std::string>>;

// The line under an app's status that names the file read: Linux only, a Mac's listing has none.
std::string fileLine(const std::string& path, const std::string& label = "") {
#ifdef __APPLE__
  (void)path;
  (void)label;
  return "";
#else
  return "                                  file: " + path + (label.empty() ? "" : " (" + label + ")") +
         "\n";
#endif
}

class ClientCommand : public ::testing::Test {
 protected:
  // The backend settings are cleared unless a test gives them: a caller's would change every
  // entry written. PATH holds no installed copy, which --install would point out beside this
  // build folder's.
  ExitResult run(std::vector<std::string> args, const std::string& program = binaryPath(),
                 const Variables& extra = {}) {
    args.insert(args.begin(), program);
    Variables env{{"CORVANE_MCP_HOME", home.root()},
                  {"PATH", home.path("bin")},
                  {"CORVANE_MCP_PLATFORM", std::nullopt},
                  {"CORVANE_MCP_SIM", std::nullopt},
                  {"CORVANE_MCP_SIM_JOURNAL", std::nullopt},
                  {"CORVANE_MCP_CAPTURE_MAX_EDGE", std::nullopt},
                  {"CORVANE_MCP_CAPTURE_MAX_BYTES", std::nullopt}};
    for (const auto& [name, value] : extra) env[name] = value;
    return runToEnd(args, "", env);
  }
  const std::string self = realPath(binaryPath());
  ScratchHome home;
};

TEST_F(ClientCommand, StatusListsEveryAppWithItsLabelInColumn35) {
  home.makeDirectory(CLAUDE_DESKTOP_FOLDER);
  home.write(".claude.json", connectedTo("mcpServers", self));
  home.write(".cursor/mcp.json", connectedTo("mcpServers", "/elsewhere/CorvaneMCP"));
  home.write(VSCODE_CONFIG, "{ // mine\n}");
  home.write(".codeium/windsurf/mcp_config.json", connectedTo("mcpServers", self));

  const auto r = run({"--status"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "CorvaneMCP 2.1.5 at " + self + "\n" +
                "  claude-desktop  Claude Desktop  Not connected\n" +
                fileLine(home.path(CLAUDE_DESKTOP_CONFIG)) +
                "  claude-code     Claude Code     Connected\n" + fileLine(home.path(".claude.json")) +
                "  codex           OpenAI Codex    Not installed\n" +
                fileLine(home.path(".codex/config.toml")) +
                "  cursor          Cursor          Connected to a different copy\n" +
                fileLine(home.path(CURSOR_CONFIG)) +
                "  vscode          VS Code         Can't read its config: mcp.json is not plain "
                "JSON (comments or a syntax error), so it was left untouched.\n" +
                fileLine(home.path(VSCODE_CONFIG)) +
                "  windsurf        Windsurf        Connected\n" +
                fileLine(home.path(WINDSURF_CONFIG)));
  EXPECT_EQ(r.err, "");
}

TEST_F(ClientCommand, StatusWinsOverTheChangeOptions) {
  const auto r = run({"--install", "cursor", "--status", "--uninstall", "codex"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("CorvaneMCP 2.1.5 at ")) << r.out;
  EXPECT_FALSE(home.exists(".cursor"));
}

TEST_F(ClientCommand, StatusShowsTheResolvedPath) {
  std::filesystem::create_symlink(binaryPath(), home.path("corvane-link"));
  const auto r = run({"--status"}, home.path("corvane-link"));
  EXPECT_TRUE(r.out.starts_with("CorvaneMCP 2.1.5 at " + self + "\n")) << r.out;
}

TEST_F(ClientCommand, InstallAllConnectsTheInstalledAppsAndReportsEach) {
  home.makeDirectory(".codex");
  home.makeDirectory(".cursor");
  home.write(".codeium/windsurf/mcp_config.json", "{\"mcpServers\": {},}");

  const auto r = run({"--install", "all"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Connected OpenAI Codex. Start a new Codex session to load it.\n"
            "Connected Cursor. Restart Cursor to load it.\n"
            "Windsurf: mcp_config.json is not plain JSON (comments or a syntax error), so it "
            "was left untouched.\n");
  EXPECT_NE(home.read(".cursor/mcp.json")->find(self), std::string::npos);
  EXPECT_NE(home.read(".codex/config.toml")->find(self), std::string::npos);
  EXPECT_FALSE(home.exists(CLAUDE_DESKTOP_CONFIG));
  EXPECT_FALSE(home.exists(VSCODE_CONFIG));
}

TEST_F(ClientCommand, InstallAllWithNoAppFoundSaysHowToConnectOne) {
  const auto r = run({"--install", "all"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "No AI app was found on this machine; connect one by name with --install <client>, one "
            "of: claude-desktop, claude-code, codex, cursor, vscode, windsurf.\n");
  EXPECT_EQ(run({"--uninstall", "all"}).out,
            "No AI app was found on this machine, so there is nothing to disconnect.\n");
  for (const char* config : {CLAUDE_DESKTOP_CONFIG, CURSOR_CONFIG, VSCODE_CONFIG, WINDSURF_CONFIG})
    EXPECT_FALSE(home.exists(config)) << config;
}

// Only the apps that left a trace are connected; the others get no file that would later make
// them look installed and connected.
TEST_F(ClientCommand, InstallAllLeavesAppsWithoutATraceAlone) {
  home.makeDirectory(VSCODE_FOLDER);
  const auto r = run({"--install", "all"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Connected VS Code. Reload the VS Code window to load it.\n");
  EXPECT_TRUE(home.exists(VSCODE_CONFIG));
  for (const char* config : {CLAUDE_DESKTOP_CONFIG, CURSOR_CONFIG, WINDSURF_CONFIG})
    EXPECT_FALSE(home.exists(config)) << config;
  const auto status = run({"--status"});
  EXPECT_NE(status.out.find("  claude-desktop  Claude Desktop  Not installed\n"),
            std::string::npos)
      << status.out;
  EXPECT_NE(status.out.find("  vscode          VS Code         Connected\n"), std::string::npos)
      << status.out;
}

// The settings that chose the simulated desktop go into the entry, and the user is told so.
TEST_F(ClientCommand, InstallPassesTheBackendSettingsOn) {
  const std::string journal = home.path("journal.log");
  const struct {
    const char* what;
    Variables set;
    std::string env;     // the entry's "env" object in Cursor's file
    std::string note;    // the extra line, empty for none
    std::string status;  // Cursor's status in --status
  } CASES[] = {
      {"none", {}, R"({"KEYS_DEFAULT_APP":"Corvane"})", "", "Connected"},
      {"scenario without a platform", {{"CORVANE_MCP_SIM", "/s.json"}},
       R"({"KEYS_DEFAULT_APP":"Corvane"})", "", "Connected"},
      {"platform", {{"CORVANE_MCP_PLATFORM", "sim"}},
       R"({"CORVANE_MCP_PLATFORM":"sim","KEYS_DEFAULT_APP":"Corvane"})",
       "The entry also passes CORVANE_MCP_PLATFORM=sim, so Cursor will drive the simulated "
       "desktop.\n",
       "Connected (simulated desktop)"},
      {"platform and both files",
       {{"CORVANE_MCP_PLATFORM", "sim"},
        {"CORVANE_MCP_SIM", SCENARIO},
        {"CORVANE_MCP_SIM_JOURNAL", journal}},
       R"({"CORVANE_MCP_PLATFORM":"sim","CORVANE_MCP_SIM":")" + SCENARIO +
           R"(","CORVANE_MCP_SIM_JOURNAL":")" + journal + R"(","KEYS_DEFAULT_APP":"Corvane"})",
       "The entry also passes CORVANE_MCP_PLATFORM=sim, CORVANE_MCP_SIM=" + SCENARIO +
           " and CORVANE_MCP_SIM_JOURNAL=" + journal +
           ", so Cursor will drive the simulated desktop.\n",
       "Connected (simulated desktop)"},
      {"another backend", {{"CORVANE_MCP_PLATFORM", "x11"}},
       R"({"CORVANE_MCP_PLATFORM":"x11","KEYS_DEFAULT_APP":"Corvane"})",
       "The entry also passes CORVANE_MCP_PLATFORM=x11, so Cursor will start the server with "
       "that desktop backend.\n",
       "Connected (CORVANE_MCP_PLATFORM=x11)"},
      {"capture limits, with a platform",
       {{"CORVANE_MCP_PLATFORM", "sim"},
        {"CORVANE_MCP_CAPTURE_MAX_EDGE", "1568"},
        {"CORVANE_MCP_CAPTURE_MAX_BYTES", "700000"}},
       R"({"CORVANE_MCP_CAPTURE_MAX_BYTES":"700000","CORVANE_MCP_CAPTURE_MAX_EDGE":"1568",)"
       R"("CORVANE_MCP_PLATFORM":"sim","KEYS_DEFAULT_APP":"Corvane"})",
       "The entry also passes CORVANE_MCP_PLATFORM=sim, so Cursor will drive the simulated "
       "desktop.\nThe entry also passes CORVANE_MCP_CAPTURE_MAX_EDGE=1568 and "
       "CORVANE_MCP_CAPTURE_MAX_BYTES=700000, so Cursor will receive captures scaled down to "
       "fit.\n",
       "Connected (simulated desktop, CORVANE_MCP_CAPTURE_MAX_EDGE=1568, "
       "CORVANE_MCP_CAPTURE_MAX_BYTES=700000)"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.what);
    const auto r = run({"--install", "cursor"}, binaryPath(), c.set);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Connected Cursor. Restart Cursor to load it.\n" + c.note);
    const auto written = readJSON(home.read(CURSOR_CONFIG).value_or(""));
    ASSERT_TRUE(written);
    const JSON* servers = written->find("mcpServers");
    const JSON* ours = servers ? servers->find("corvane-mcp") : nullptr;
    const JSON* env = ours ? ours->find("env") : nullptr;
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(*env, readJSON(c.env));
    const std::string status = run({"--status"}, binaryPath(), c.set).out;
    EXPECT_NE(status.find("  cursor          Cursor          " + c.status + "\n"), std::string::npos)
        << status;
    // Disconnecting says nothing more.
    EXPECT_EQ(run({"--uninstall", "cursor"}, binaryPath(), c.set).out,
              "Disconnected Cursor. Restart Cursor to load it.\n");
  }
}

// Settings the server would stop at are refused, with the server's own reason, before the
// app's file is touched: the app would otherwise list a server that never starts.
TEST_F(ClientCommand, InstallRefusesSettingsTheServerCannotStartWith) {
  const std::string missing = home.path("missing.json");
  const struct {
    const char* what;
    Variables set;
    std::string reason;
  } CASES[] = {
      {"unknown backend", {{"CORVANE_MCP_PLATFORM", "bogus"}},
       "CORVANE_MCP_PLATFORM=bogus names no desktop backend; use sim, x11, wayland or macos"},
      {"missing scenario", {{"CORVANE_MCP_PLATFORM", "sim"}, {"CORVANE_MCP_SIM", missing}},
       "cannot load the simulated desktop from CORVANE_MCP_SIM=" + missing +
           ": cannot read the file: No such file or directory"},
  };
  home.write(CURSOR_CONFIG, connectedTo("mcpServers", "/elsewhere/CorvaneMCP"));
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.what);
    const auto r = run({"--install", "cursor"}, binaryPath(), c.set);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Cursor: The server would not start with the settings from this environment (" +
                         c.reason + "), so nothing was changed.\n");
    EXPECT_EQ(home.read(CURSOR_CONFIG), connectedTo("mcpServers", "/elsewhere/CorvaneMCP"));
    EXPECT_FALSE(home.exists(std::string(CURSOR_CONFIG) + ".corvane-mcp-backup"));
  }
}

TEST_F(ClientCommand, ClaudeCodeWithoutItsToolOffersTheCommand) {
  const auto r = run({"--install", "claude-code"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Claude Code: The claude command was not found. Run this in Terminal:\n"
            "claude mcp add --scope user corvane-mcp -e KEYS_DEFAULT_APP=Corvane -- " +
                self + "\n");
}

TEST_F(ClientCommand, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    std::string option;
  } CASES[] = {
      {{"--install"}, "--install"},
      {{"--install", "CURSOR"}, "--install"},
      {{"--install", "ALL"}, "--install"},
      {{"--install", "--uninstall", "cursor"}, "--install"},
      {{"--uninstall"}, "--uninstall"},
      {{"cursor", "--uninstall", "nope"}, "--uninstall"},
  };
  for (const auto& c : CASES) {
    const auto r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(r.out, "Usage: CorvaneMCP " + c.option + " <client|all>   clients: " + IDS + "\n");
  }
  EXPECT_FALSE(home.exists(".cursor"));
}

TEST_F(ClientCommand, InstallIsLookedForFirst) {
  const auto r = run({"--uninstall", "cursor", "--install", "codex"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Connected OpenAI Codex. Start a new Codex session to load it.\n");
}

TEST_F(ClientCommand, UninstallWithNothingConnectedSaysSoAndSucceeds) {
  home.write(".codex/config.toml", "[mcp_servers.other]\ncommand = \"x\"\n");
  for (const auto& [id, line] : std::vector<std::pair<std::string, std::string>>{
           {"codex", "OpenAI Codex had no corvane-mcp entry; nothing to remove.\n"},
           {"cursor", "Cursor had no corvane-mcp entry; nothing to remove.\n"}}) {
    const auto r = run({"--uninstall", id});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, line);
  }
  EXPECT_FALSE(home.exists(".codex/config.toml.corvane-mcp-backup"));
  EXPECT_FALSE(home.exists(".cursor"));
}

// A copy the system translocated runs from a path that disappears; AI apps must not be told it.
TEST_F(ClientCommand, TranslocatedCopyRefusesToConnect) {
  const std::string copy = home.placeProgram(
      binaryPath(), "AppTranslocation/6F1C/d/CorvaneMCP.app/Contents/MacOS/CorvaneMCP");
  home.write(".cursor/mcp.json", connectedTo("mcpServers", "/Applications/x"));

  auto r = run({"--install", "cursor"}, copy);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "CorvaneMCP is running from a temporary location. Move it to Applications, then try "
            "again.\n");
  EXPECT_EQ(home.read(".cursor/mcp.json"), connectedTo("mcpServers", "/Applications/x"));

  r = run({"--install", "nope"}, copy);
  EXPECT_EQ(r.status, 2);

  r = run({"--status"}, copy);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("CorvaneMCP 2.1.5 at " + copy +
                                "\nWARNING: running from a temporary (translocated) path - move "
                                "CorvaneMCP to Applications first.\n  claude-desktop "))
      << r.out;

  r = run({"--uninstall", "cursor"}, copy);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Disconnected Cursor. Restart Cursor to load it.\n");
  EXPECT_EQ(home.read(".cursor/mcp.json"), "{\n  \"mcpServers\": {}\n}\n");
}

// Once `--install cursor` replaced the device node with a file of JSON and said "Connected".
TEST_F(ClientCommand, LinkToADeviceIsReportedAndLeftAlone) {
  const std::string device = home.path("dev-node");
  if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) GTEST_SKIP() << "no mknod";
  home.makeDirectory(".cursor");
  std::filesystem::create_symlink(device, home.path(".cursor/mcp.json"));
  const std::string message = home.path(".cursor/mcp.json") + " links to " + device +
                              ", a character device, not a regular file, so it was left untouched.";

  const auto install = run({"--install", "cursor"});
  EXPECT_EQ(install.status, 1);
  EXPECT_EQ(install.out, "Cursor: " + message + "\n");
  const auto status = run({"--status"});
  EXPECT_NE(status.out.find("  cursor          Cursor          Can't read its config: " + message +
                            "\n"),
            std::string::npos)
      << status.out;
  struct stat st {};
  ASSERT_EQ(lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(std::filesystem::is_symlink(home.path(".cursor/mcp.json")));
}

#ifndef __APPLE__
// VS Code from Flatpak reads a file of its own; with both copies found, both are connected and
// --status names each file with what it holds.
TEST_F(ClientCommand, BothVSCodesAreConnectedAndListed) {
  const std::string flatpak = ".var/app/com.visualstudio.code/config/Code/User/mcp.json";
  home.makeDirectory(VSCODE_FOLDER);
  home.write(flatpak, connectedTo("servers", "/elsewhere/corvane-mcp"));

  auto r = run({"--status"});
  EXPECT_NE(r.out.find("  vscode          VS Code         Connected to a different copy\n" +
                       fileLine(home.path(VSCODE_CONFIG), "Not connected") +
                       fileLine(home.path(flatpak), "Connected to a different copy") +
                       "  windsurf  "),
            std::string::npos)
      << r.out;

  r = run({"--install", "vscode"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Connected VS Code. Reload the VS Code window to load it.\n");
  for (const std::string& file : {std::string(VSCODE_CONFIG), flatpak})
    EXPECT_NE(home.read(file).value_or("").find(self), std::string::npos) << file;
  r = run({"--status"});
  EXPECT_NE(r.out.find("  vscode          VS Code         Connected\n" +
                       fileLine(home.path(VSCODE_CONFIG), "Connected") +
                       fileLine(home.path(flatpak), "Connected")),
            std::string::npos)
      << r.out;

  r = run({"--uninstall", "vscode"});
  EXPECT_EQ(r.out, "Disconnected VS Code. Reload the VS Code window to load it.\n");
  for (const std::string& file : {std::string(VSCODE_CONFIG), flatpak})
    EXPECT_EQ(home.read(file).value_or("").find(self), std::string::npos) << file;
  EXPECT_EQ(run({"--uninstall", "vscode"}).out,
            "VS Code had no corvane-mcp entry; nothing to remove.\n");
}

// A FIFO at the Flatpak copy's file is reported and left alone; the native copy is still
// connected, and the run says the app failed.
TEST_F(ClientCommand, FifoAtTheFlatpakFileIsReportedAndLeftAlone) {
  const std::string flatpak = ".var/app/com.visualstudio.code/config/Code/User/mcp.json";
  home.makeDirectory(VSCODE_FOLDER);
  home.makeDirectory(std::filesystem::path(flatpak).parent_path().string());
  ASSERT_EQ(mkfifo(home.path(flatpak).c_str(), 0600), 0);
  const std::string message =
      home.path(flatpak) + " is a FIFO, not a regular file, so it was left untouched.";

  const auto install = run({"--install", "vscode"});
  EXPECT_EQ(install.status, 1);
  EXPECT_EQ(install.out, "VS Code: " + message + "\n");
  EXPECT_NE(home.read(VSCODE_CONFIG).value_or("").find(self), std::string::npos);
  const auto status = run({"--status"});
  EXPECT_NE(status.out.find("  vscode          VS Code         Can't read its config: " + message +
                            "\n" + fileLine(home.path(VSCODE_CONFIG), "Connected") +
                            fileLine(home.path(flatpak), "Can't read its config: " + message)),
            std::string::npos)
      << status.out;
  struct stat st {};
  ASSERT_EQ(lstat(home.path(flatpak).c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// On Linux the configuration folder follows XDG_CONFIG_HOME when it is absolute; under a
// scratch home it is ignored, so these runs set HOME instead.
TEST_F(ClientCommand, StatusAndInstallFollowXdgConfigHome) {
  const std::string xdg = home.path("xdg");
  const Variables user{{"CORVANE_MCP_HOME", std::nullopt}, {"HOME", home.root()},
                       {"XDG_CONFIG_HOME", xdg}};
  auto r = run({"--install", "claude-desktop"}, binaryPath(), user);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(home.read("xdg/Claude/claude_desktop_config.json").value_or("").find(self),
            std::string::npos);
  EXPECT_FALSE(home.exists(CLAUDE_DESKTOP_CONFIG));
  r = run({"--status"}, binaryPath(), user);
  EXPECT_NE(r.out.find("  claude-desktop  Claude Desktop  Connected\n" +
                       fileLine(xdg + "/Claude/claude_desktop_config.json")),
            std::string::npos)
      << r.out;
  // A relative value is ignored, as the XDG rules say.
  r = run({"--status"}, binaryPath(), {{"CORVANE_MCP_HOME", std::nullopt}, {"HOME", home.root()},
                                       {"XDG_CONFIG_HOME", "xdg"}});
  EXPECT_NE(r.out.find("  claude-desktop  Claude Desktop  Not installed\n" +
                       fileLine(home.path(CLAUDE_DESKTOP_CONFIG))),
            std::string::npos)
      << r.out;
}
#endif

}  // namespace
}  // namespace corvane::testing
