// Where the Linux apps' files move: the configuration folder (XDG_CONFIG_HOME) for Claude
// Desktop and VS Code, and VS Code's own folder when it is a Flatpak, alone or beside the
// native one. Each case runs on a scratch home as a real user's run would see it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ScratchHome.hpp"
#include "clients/files/Home.hpp"
#include "clients/jsonapps/JsonClient.hpp"
#include "clients/jsonapps/JsonClientPlaces.hpp"

namespace corvane::testing {
namespace {

const ServerEntry ENTRY{"/opt/corvane/corvane-mcp", {{"KEYS_DEFAULT_APP", "Corvane"}}};
const std::string ELSEWHERE =
    R"({"mcpServers": {"corvane-mcp": {"command": "/x"}}, "servers": {"other": {}}})";
const std::string FLATPAK_APP = ".var/app/com.visualstudio.code";
const std::string FLATPAK_CONFIG = FLATPAK_APP + "/config/Code/User/mcp.json";

// Traces of the machine itself would make an app look installed whatever the scratch home holds.
bool machineHasVSCode() {
  for (const char* place : {"/usr/share/code", "/var/lib/flatpak/app/com.visualstudio.code"})
    if (std::filesystem::exists(place)) return true;
  return false;
}

class LinuxPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    home.env().set("PATH", home.path("bin"));
  }
  // Whether the server entry of `relative` names ENTRY's command.
  bool connectedAt(const std::string& relative) const {
    return home.read(relative).value_or("").find(ENTRY.command) != std::string::npos;
  }
  ScratchHome home{HomeVariable::userHome};
};

struct XdgCase {
  const char* what;
  std::optional<std::string> value;  // "@" stands for the scratch root
  bool overridden;                   // CORVANE_MCP_HOME set to the scratch root
  const char* folder;                // the configuration folder, relative to the scratch root
};

class XdgConfigHome : public LinuxPlaces, public ::testing::WithParamInterface<XdgCase> {};

TEST_P(XdgConfigHome, ClaudeDesktopAndVSCodeFollowIt) {
  const auto& c = GetParam();
  std::optional<std::string> value = c.value;
  if (value && value->starts_with('@')) value = home.root() + value->substr(1);
  home.env().set("XDG_CONFIG_HOME", value);
  if (c.overridden) home.env().set("CORVANE_MCP_HOME", home.root());
  if (machineHasVSCode()) GTEST_SKIP() << "VS Code is installed on this machine itself";

  const std::string folder = c.folder;
  EXPECT_EQ(Home::configDirectory(), home.path(folder));
  const bool moved = folder != ".config";
  // The usual folder holds entries that must be neither read nor changed once it moved.
  if (moved) {
    home.write(".config/Claude/claude_desktop_config.json", ELSEWHERE);
    home.write(".config/Code/User/mcp.json", ELSEWHERE);
  }

  const struct {
    const char* id;
    std::string file;  // under the configuration folder
  } APPS[] = {{"claude-desktop", "Claude/claude_desktop_config.json"},
              {"vscode", "Code/User/mcp.json"}};
  for (const auto& app : APPS) {
    SCOPED_TRACE(app.id);
    const JSONClient client(jsonClientFields(ClientOS::linux, app.id));
    const std::string file = folder + "/" + app.file;
    EXPECT_EQ(client.status(ENTRY), ClientStatus::notInstalled());
    EXPECT_EQ(client.statusByFile(ENTRY),
              (std::vector<FileStatus>{{home.path(file), ClientStatus::notInstalled()}}));
    client.install(ENTRY);
    EXPECT_TRUE(connectedAt(file));
    EXPECT_EQ(client.status(ENTRY), ClientStatus::connected());
    client.uninstall();
    EXPECT_FALSE(connectedAt(file));
    EXPECT_EQ(client.status(ENTRY), ClientStatus::notConnected());
  }
  if (moved) {
    EXPECT_EQ(home.read(".config/Claude/claude_desktop_config.json"), ELSEWHERE);
    EXPECT_EQ(home.read(".config/Code/User/mcp.json"), ELSEWHERE);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, XdgConfigHome,
    ::testing::Values(XdgCase{"unset", std::nullopt, false, ".config"},
                      XdgCase{"absolute", "@/xdg", false, "xdg"},
                      XdgCase{"relative", "xdg", false, ".config"},
                      XdgCase{"empty", "", false, ".config"},
                      XdgCase{"absolute under a scratch home", "@/xdg", true, ".config"}),
    [](const auto& info) { return caseName(info.param.what); });

struct VSCodeCase {
  const char* what;
  bool native;                       // its folder in the configuration folder
  bool flatpak;                      // its folder under ~/.var/app
  std::optional<std::string> xdg;    // relative to the scratch root
  bool overridden;                   // CORVANE_MCP_HOME set to the scratch root
  std::vector<std::string> written;  // the files install writes, relative to the scratch root
};

class VSCodeCopies : public LinuxPlaces, public ::testing::WithParamInterface<VSCodeCase> {};

TEST_P(VSCodeCopies, EachCopyFoundIsConnectedInItsOwnFile) {
  const auto& c = GetParam();
  if (c.xdg) home.env().set("XDG_CONFIG_HOME", home.path(*c.xdg));
  if (c.overridden) home.env().set("CORVANE_MCP_HOME", home.root());
  if (machineHasVSCode()) GTEST_SKIP() << "VS Code is installed on this machine itself";
  const std::string config = c.xdg && !c.overridden ? *c.xdg : ".config";
  if (c.native) home.makeDirectory(config + "/Code");
  if (c.flatpak) home.makeDirectory(FLATPAK_APP);

  const JSONClient vscode(jsonClientFields(ClientOS::linux, "vscode"));
  EXPECT_EQ(vscode.isInstalled(), c.native || c.flatpak);
  std::vector<std::string> expected;
  for (const std::string& file : c.written) expected.push_back(home.path(file));
  EXPECT_EQ(vscode.configFiles(), expected);

  vscode.install(ENTRY);
  for (const std::string& file : {config + "/Code/User/mcp.json", FLATPAK_CONFIG}) {
    const bool written = std::find(c.written.begin(), c.written.end(), file) != c.written.end();
    EXPECT_EQ(connectedAt(file), written) << file;
  }
  EXPECT_EQ(vscode.status(ENTRY), ClientStatus::connected());
  std::vector<FileStatus> files;
  for (const std::string& file : expected) files.push_back({file, ClientStatus::connected()});
  EXPECT_EQ(vscode.statusByFile(ENTRY), files);

  vscode.uninstall();
  for (const std::string& file : c.written) EXPECT_FALSE(connectedAt(file)) << file;
  EXPECT_EQ(vscode.status(ENTRY), ClientStatus::notConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Installations, VSCodeCopies,
    ::testing::Values(
        VSCodeCase{"neither", false, false, std::nullopt, false, {".config/Code/User/mcp.json"}},
        VSCodeCase{"native only", true, false, std::nullopt, false,
                   {".config/Code/User/mcp.json"}},
        VSCodeCase{"flatpak only", false, true, std::nullopt, false, {FLATPAK_CONFIG}},
        VSCodeCase{"both", true, true, std::nullopt, false,
                   {".config/Code/User/mcp.json", FLATPAK_CONFIG}},
        // A Flatpak app's configuration folder is its own, whatever XDG_CONFIG_HOME says.
        VSCodeCase{"both, XDG_CONFIG_HOME set", true, true, "xdg", false,
                   {"xdg/Code/User/mcp.json", FLATPAK_CONFIG}},
        VSCodeCase{"flatpak only, XDG_CONFIG_HOME set", false, true, "xdg", false,
                   {FLATPAK_CONFIG}},
        VSCodeCase{"both under a scratch home", true, true, "xdg", true,
                   {".config/Code/User/mcp.json", FLATPAK_CONFIG}}),
    [](const auto& info) { return caseName(info.param.what); });

// With both copies, the line shows what needs doing, and each file says what it holds.
TEST_F(LinuxPlaces, BothVSCodesDisagreeing) {
  if (machineHasVSCode()) GTEST_SKIP() << "VS Code is installed on this machine itself";
  const std::string native = ".config/Code/User/mcp.json";
  const std::string ours = R"({"servers": {"corvane-mcp": {"command": ")" + ENTRY.command +
                           R"("}}})";
  const JSONClient vscode(jsonClientFields(ClientOS::linux, "vscode"));
  const struct {
    const char* what;
    std::optional<std::string> flatpak;  // the Flatpak copy's file; nothing: none
    ClientStatus flatpakStatus;
    ClientStatus status;
  } CASES[] = {
      {"no file yet", std::nullopt, ClientStatus::notConnected(), ClientStatus::notConnected()},
      {"another copy", R"({"servers": {"corvane-mcp": {"command": "/x"}}})",
       ClientStatus::connectedElsewhere(), ClientStatus::connectedElsewhere()},
      {"not JSON", "{,}", ClientStatus::unreadable(
           "mcp.json is not plain JSON (comments or a syntax error), so it was left untouched."),
       ClientStatus::unreadable(
           "mcp.json is not plain JSON (comments or a syntax error), so it was left untouched.")},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.what);
    home.write(native, ours);
    home.makeDirectory(FLATPAK_APP);
    std::filesystem::remove(home.path(FLATPAK_CONFIG));
    if (c.flatpak) home.write(FLATPAK_CONFIG, *c.flatpak);
    EXPECT_EQ(vscode.status(ENTRY), c.status);
    EXPECT_EQ(vscode.statusByFile(ENTRY),
              (std::vector<FileStatus>{{home.path(native), ClientStatus::connected()},
                                       {home.path(FLATPAK_CONFIG), c.flatpakStatus}}));
  }
  // A file that is refused keeps neither from the change, and the refusal is reported.
  home.write(native, "{}");
  try {
    vscode.install(ENTRY);
    ADD_FAILURE() << "install went through";
  } catch (const InstallError& e) {
    EXPECT_EQ(e.description,
              "mcp.json is not plain JSON (comments or a syntax error), so it was left untouched.");
  }
  EXPECT_TRUE(connectedAt(native));
  EXPECT_EQ(home.read(FLATPAK_CONFIG), "{,}");
}

}  // namespace
}  // namespace corvane::testing
