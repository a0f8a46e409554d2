// The setup window's model on the simulated desktop and a scratch home: the order of the rows,
// the permission poll, the messages of the buttons and what they tell the window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppPlaces.hpp"
#include "DescribedDesktop.hpp"
#include "RefusingDesktop.hpp"
#include "ScratchHome.hpp"
#include "platform/NoDesktop.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "setup/SetupModel.hpp"

namespace corvane::testing {
namespace {

using Published = SetupModel::Published;

class SetupModelTest : public ::testing::Test {
 protected:
  SetupModelTest() {
    scenario.grants.accessibility = false;
    scenario.grants.accessibilityAfterPrompt = false;
    options.keepJournal = true;
    home.env().set("CODEX_HOME", std::nullopt);
  }

  SetupModel& model() {
    if (!model_) {
      desk_ = std::make_unique<sim::SimDesktop>(scenario, options);
      model_ = std::make_unique<SetupModel>(*desk_);
      model_->observe([this](Published what) { heard.push_back(what); });
    }
    return *model_;
  }
  sim::SimDesktop& desk() {
    model();
    return *desk_;
  }

  std::vector<std::string> rowNames() {
    std::vector<std::string> names;
    for (const auto& row : model().rows()) names.push_back(row.client->name());
    return names;
  }
  const SetupModel::Row& row(const std::string& id) {
    for (const auto& r : model().rows())
      if (r.client->id() == id) return r;
    throw std::runtime_error("no row " + id);
  }

  // The journal's lines with this op.
  std::vector<JSON> lines(std::string_view op) {
    std::vector<JSON> out;
    for (const JSON& line : desk().journal())
      if (const JSON* o = line.find("op"); o && o->asString() == op) out.push_back(line);
    return out;
  }

  ScratchHome home;
  sim::Scenario scenario = sim::demoScenario();
  sim::SimOptions options;
  std::vector<Published> heard;

 private:
  std::unique_ptr<sim::SimDesktop> desk_;
  std::unique_ptr<SetupModel> model_;
};

TEST_F(SetupModelTest, StartsWithTheGrantTheRowsAndNoMessage) {
  home.makeDirectory(".cursor");
  home.makeDirectory(".codex");
  EXPECT_FALSE(model().trusted());
  EXPECT_EQ(model().message(), std::nullopt);
  EXPECT_FALSE(model().messageIsError());
  EXPECT_EQ(model().entry(), thisProgramEntry());
  EXPECT_EQ(model().entry().env.at("KEYS_DEFAULT_APP"), "Corvane");
  // Installed apps first, each group in the order of allClients.
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"OpenAI Codex", "Cursor", "Claude Desktop",
                                                  "Claude Code", "VS Code", "Windsurf"}));
  EXPECT_EQ(row("codex").status, ClientStatus::notConnected());
  EXPECT_EQ(row("windsurf").status, ClientStatus::notInstalled());
}

TEST_F(SetupModelTest, UnreadableConfigurationStaysWithTheInstalledApps) {
  home.write(WINDSURF_CONFIG, "{ not json");
  EXPECT_EQ(rowNames().front(), "Windsurf");
  EXPECT_EQ(row("windsurf").status.kind(), ClientStatus::Case::unreadable);
}

TEST_F(SetupModelTest, PollPicksUpTheGrantWithinOneTick) {
  model();
  model().pollTrust();
  EXPECT_TRUE(heard.empty()) << "an unchanged grant is not assigned again";

  desk().apply({.what = sim::change::Grant{.accessibility = true}});
  model().pollTrust();
  EXPECT_TRUE(model().trusted());
  EXPECT_EQ(heard, std::vector<Published>{Published::trusted});
  model().pollTrust();
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(SetupModelTest, ActivationAssignsTrustEvenWhenUnchanged) {
  model().setTrusted(false);
  EXPECT_EQ(heard, std::vector<Published>{Published::trusted});
}

TEST_F(SetupModelTest, GrantAccessPromptsAndOpensTheSettingsPane) {
  scenario.grants.accessibilityAfterPrompt = true;
  model().grantAccess();
  ASSERT_EQ(lines("prompt").size(), 1u);
  ASSERT_EQ(lines("openURL").size(), 1u);
  EXPECT_EQ(lines("openURL")[0].find("url")->asString(),
            "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
  EXPECT_FALSE(model().trusted()) << "the poll picks the grant up, not the button";
  model().pollTrust();
  EXPECT_TRUE(model().trusted());
}

TEST_F(SetupModelTest, FailedConnectIsRedAndACopyAfterItIsNot) {
  home.write(CURSOR_CONFIG, R"({"mcpServers": {)");
  model().connect(row("cursor"));
  EXPECT_EQ(model().message(),
            "Cursor: mcp.json is not plain JSON (comments or a syntax error), so it was left "
            "untouched.");
  EXPECT_TRUE(model().messageIsError());
  EXPECT_EQ(heard, (std::vector<Published>{Published::message, Published::rows}));

  model().copyPath();
  EXPECT_EQ(model().message(), "Copied the server path. Paste it as the command in any MCP client.");
  EXPECT_FALSE(model().messageIsError());
  EXPECT_EQ(desk().pasteboard(), model().entry().command);
}

// The window's Connect shares the connection commands' refusal of an entry the server cannot
// start with.
TEST_F(SetupModelTest, ConnectRefusesAnEntryTheServerCannotStartWith) {
  home.makeDirectory(".cursor");
  home.env().set("CORVANE_MCP_PLATFORM", "bogus");
  model().connect(row("cursor"));
  EXPECT_EQ(model().message(),
            "Cursor: The server would not start with the settings from this environment "
            "(CORVANE_MCP_PLATFORM=bogus names no desktop backend; use sim, x11, wayland or macos), so "
            "nothing was changed.");
  EXPECT_TRUE(model().messageIsError());
  EXPECT_FALSE(home.exists(CURSOR_CONFIG));
  EXPECT_EQ(row("cursor").status, ClientStatus::notConnected());
}

TEST_F(SetupModelTest, ConnectAndRemoveKeepTheRowInPlace) {
  home.makeDirectory(".cursor");
  home.makeDirectory(".codex");
  model().connect(row("cursor"));
  EXPECT_EQ(model().message(), "Connected Cursor. Restart Cursor to load it.");
  EXPECT_FALSE(model().messageIsError());
  EXPECT_EQ(model().rows()[1].status, ClientStatus::connected());

  model().remove(model().rows()[1]);
  EXPECT_EQ(model().message(), "Disconnected Cursor. Restart Cursor to load it.");
  EXPECT_EQ(model().rows()[1].client->id(), "cursor");
  EXPECT_EQ(model().rows()[1].status, ClientStatus::notConnected());
  EXPECT_EQ(model().rows()[1].status.label(), "Not connected");
}

TEST_F(SetupModelTest, ACopyOrASettingsPaneTheDesktopRefusesIsSaidInRed) {
  RefusingDesktop refusing(desk());
  SetupModel own(refusing);
  own.copyPath();
  EXPECT_EQ(own.message(), "Could not copy the server path: this desktop offers no clipboard to "
                           "put it on. The path is " + own.entry().command + ".");
  EXPECT_TRUE(own.messageIsError());
  own.grantAccess();
  EXPECT_EQ(own.message(), "Could not open System Settings. Open Privacy & Security \u203a "
                           "Accessibility there and turn on CorvaneMCP.");
  EXPECT_TRUE(own.messageIsError());
}

TEST_F(SetupModelTest, TheGrantRowAsksOnlyWhereTheSystemHasAGrantToAskFor) {
  EXPECT_EQ(model().missingCapability(), std::nullopt) << "the simulated Mac: Allow asks";
  NoDesktop none("CORVANE_MCP_PLATFORM=x11 and DISPLAY is not set", "corvane-mcp");
  const SetupModel without(none);
  ASSERT_TRUE(without.missingCapability());
  EXPECT_EQ(without.missingCapability()->problem, *none.missingDesktop());
  EXPECT_EQ(without.missingCapability()->fix, "");
  scenario.grants.accessibility = true;
  sim::SimDesktop trusted(scenario, options);
  const SetupModel granted(trusted);
  EXPECT_EQ(granted.missingCapability(), std::nullopt);
}

// The words that name the desktop: the Mac's where its grants describe it, else the backend's.
TEST_F(SetupModelTest, TheWordsNameTheDesktop) {
  scenario.grants.accessibility = true;
  sim::SimDesktop sim(scenario, options);
  DescribedDesktop wayland(sim, DesktopFacts{.backend = "Wayland",
                                             .display = "wayland-1",
                                             .windowManager = "sway",
                                             .extensions = {},
                                             .inputReady = "The compositor takes input."});
  NoDesktop none("DISPLAY is not set", "corvane-mcp");
  const struct {
    Platform* platform;
    const char *windows, *title, *on;
  } CASES[] = {
      {&sim, "Mac windows", "1. Allow keyboard and mouse control", "Accessibility access is on."},
      {&wayland, "Wayland windows", "1. Keyboard and mouse control", "The compositor takes input."},
#ifndef __APPLE__
      {&none, "desktop windows", "1. Keyboard and mouse control", ""},
#endif
  };
  for (const auto& c : CASES) {
    const SetupModel m(*c.platform);
    EXPECT_EQ(m.subtitle(), std::string("Lets AI apps send keystrokes and mouse input to Corvane "
                                        "and other ") + c.windows + ".");
    EXPECT_EQ(m.accessTitle(), c.title) << c.windows;
    EXPECT_EQ(m.accessOnText(), c.on) << c.windows;
  }
}

TEST_F(SetupModelTest, OffTheMacTheBannerSaysHowTheAppsWillFindThisCopy) {
  const struct {
    InstallKind kind;
    const char* text;
  } CASES[] = {
      {InstallKind::installed,
       "CorvaneMCP is installed at /usr/bin/corvane-mcp. The AI apps you connect start it from "
       "there."},
      {InstallKind::buildFolder,
       "CorvaneMCP runs from the build folder /usr/bin. The AI apps you connect will remember this "
       "path: connect them again if the folder moves or goes, or install the package."},
      {InstallKind::elsewhere,
       "CorvaneMCP runs from /usr/bin. The AI apps you connect will remember this path: connect "
       "them again if you move it."},
  };
  for (const auto& c : CASES) {
    const auto note = SetupModel::desktopLocationNote(c.kind, "/usr/bin/corvane-mcp");
    EXPECT_EQ(note.text, c.text);
    EXPECT_FALSE(note.error);
  }
  // Which of them the window shows follows the program's own path, never the Mac's flags.
  sim::SimDesktop sim(scenario, options);
  DescribedDesktop x11(sim, DesktopFacts{.backend = "X11", .display = ":1", .windowManager = {},
                                         .extensions = {}, .inputReady = ""});
  const SetupModel m(x11);
  const auto shown = m.locationNote(true, false);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text, SetupModel::desktopLocationNote(installKind(m.entry().command),
                                                         m.entry().command).text);
}

// The window says what --install says about settings passed on into the entry.
TEST_F(SetupModelTest, ConnectSaysWhichSettingsTheEntryPassesOn) {
  home.makeDirectory(".cursor");
  home.env().set("CORVANE_MCP_PLATFORM", "sim");
  home.env().set("CORVANE_MCP_CAPTURE_MAX_EDGE", "1568");
  model().connect(row("cursor"));
  EXPECT_EQ(model().message(),
            "Connected Cursor. Restart Cursor to load it. The entry also passes "
            "CORVANE_MCP_PLATFORM=sim, so Cursor will drive the simulated desktop. The entry also "
            "passes CORVANE_MCP_CAPTURE_MAX_EDGE=1568, so Cursor will receive captures scaled "
            "down to fit.");
  EXPECT_EQ(row("cursor").status.label(),
            "Connected (simulated desktop, CORVANE_MCP_CAPTURE_MAX_EDGE=1568)");
}

TEST_F(SetupModelTest, RefreshAlwaysTellsTheWindow) {
  model().refreshClients();
  model().refreshClients();
  EXPECT_EQ(heard, (std::vector<Published>{Published::rows, Published::rows}));
}

}  // namespace
}  // namespace corvane::testing
