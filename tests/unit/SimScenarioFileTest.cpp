// Scenario files: what a full file means, the defaults, and a clear message for every kind of
// mistake.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/sim/SimScenarioFile.hpp"

namespace corvane::sim {
namespace {

Scenario parse(std::string_view text) {
  const auto json = readJSON(text);
  if (!json) throw std::invalid_argument("test text is not JSON");
  return parseScenario(*json);
}

TEST(SimScenarioFile, AFullScenarioReadsAsWritten) {
  const Scenario s = parse(R"({
    "clock": "real",
    "grants": {"accessibility": false, "screenRecording": true,
               "accessibilityAfterPrompt": true, "screenRecordingAfterPrompt": false},
    "responsible": {"pid": 700, "name": "Terminal", "bundleId": "com.example.terminal",
                    "path": "/System/Applications/Utilities/Terminal.app/Contents/MacOS/Terminal"},
    "mainBundleId": null,
    "screens": [{"frame": [0, 0, 1512, 982], "scale": 2}, {"frame": [1512, 0, 1920, 1080]}],
    "cursor": [10, 10],
    "chord": ["cmd", "shift"],
    "apps": [
      {"pid": 501, "name": "Corvane", "bundleId": "com.example.corvane", "policy": "regular",
       "frontmost": false, "focus": {"afterMs": 250}, "mirror": true,
       "windows": [{"title": "Demo iPhone", "frame": [100, 80, 390, 844], "layer": 0,
                    "minimized": false, "children": ["AXToolbar", "AXGroup", null],
                    "unreadable": ["AXTitle"], "undecodable": ["AXSize"]}]},
      {"pid": 502, "name": null, "policy": "accessory", "focus": "hung"}
    ],
    "timeline": [{"afterEvents": 20, "action": "quit", "pid": 501},
                 {"atMs": 1500, "action": "resize", "pid": 501, "window": "Demo iPhone",
                  "size": [400, 800]}],
    "capture": {"exitStatus": 3},
    "refuseEvents": ["scroll"],
    "disclaim": "fail",
    "messagingTimeoutMs": 2500
  })");
  EXPECT_EQ(s.clock, ClockKind::realTime);
  EXPECT_FALSE(s.grants.accessibility);
  EXPECT_TRUE(s.grants.accessibilityAfterPrompt);
  EXPECT_EQ(s.responsible.kind, Responsible::Kind::other);
  EXPECT_EQ(s.responsible.pid, 700);
  EXPECT_EQ(s.responsible.name, "Terminal");
  EXPECT_FALSE(s.mainBundleId.has_value());
  ASSERT_EQ(s.screens.size(), 2u);
  EXPECT_EQ(s.screens[1].scale, 1) << "a screen's scale defaults to 1";
  EXPECT_EQ(s.cursor, (Point{10, 10}));
  EXPECT_EQ(s.chord, (std::vector<std::string>{"cmd", "shift"}));
  ASSERT_EQ(s.apps.size(), 2u);
  const AppSpec& mirror = s.apps[0];
  EXPECT_EQ(mirror.focus.answer, FocusAnswer::delayed);
  EXPECT_DOUBLE_EQ(mirror.focus.delay, 0.25);
  EXPECT_TRUE(mirror.mirror);
  ASSERT_EQ(mirror.windows.size(), 1u);
  EXPECT_EQ(mirror.windows[0].frame, (Rect{100, 80, 390, 844}));
  EXPECT_EQ(mirror.windows[0].children, (std::vector<ChildRole>{"AXToolbar", "AXGroup", std::nullopt}));
  EXPECT_EQ(mirror.windows[0].unreadable, std::vector<std::string>{"AXTitle"});
  EXPECT_FALSE(s.apps[1].name.has_value());
  EXPECT_EQ(s.apps[1].policy, ActivationPolicy::accessory);
  EXPECT_EQ(s.apps[1].focus.answer, FocusAnswer::hung);
  ASSERT_EQ(s.timeline.size(), 2u);
  EXPECT_EQ(s.timeline[0].afterEvents, 20);
  EXPECT_EQ(s.timeline[1].at, 1.5);
  EXPECT_EQ(std::get<change::Resize>(s.timeline[1].change.what).size, (Size{400, 800}));
  EXPECT_EQ(s.capture.outcome, CaptureScript::Outcome::exitStatus);
  EXPECT_EQ(s.capture.status, 3);
  EXPECT_EQ(s.refuseEvents, std::vector<std::string>{"scroll"});
  EXPECT_EQ(s.disclaim, DisclaimMode::fail);
  EXPECT_DOUBLE_EQ(s.messagingTimeout, 2.5);
}

TEST(SimScenarioFile, AnEmptyObjectIsADesktopWithDefaults) {
  const Scenario s = parse("{}");
  EXPECT_EQ(s.clock, ClockKind::virtualTime);
  EXPECT_TRUE(s.grants.accessibility);
  EXPECT_TRUE(s.grants.screenRecording);
  EXPECT_EQ(s.responsible.kind, Responsible::Kind::none);
  ASSERT_EQ(s.screens.size(), 1u);
  EXPECT_EQ(s.screens[0].scale, 2);
  EXPECT_EQ(s.chord, (std::vector<std::string>{"ctrl", "option"}));
  EXPECT_TRUE(s.apps.empty());
  EXPECT_EQ(s.disclaim, DisclaimMode::spawn);
}

TEST(SimScenarioFile, ResponsibleMayBeSelfOrNull) {
  EXPECT_EQ(parse(R"({"responsible": "self"})").responsible.kind, Responsible::Kind::self);
  EXPECT_EQ(parse(R"({"responsible": null})").responsible.kind, Responsible::Kind::none);
}

TEST(SimScenarioFile, EditorWindowsGetATextAreaUnlessTheirChildrenAreGiven) {
  const Scenario s = parse(R"({"apps": [{"pid": 9, "windows": [
      {"title": "a", "document": "hi"}, {"title": "b", "document": "", "children": []}]}]})");
  EXPECT_EQ(s.apps[0].windows[0].children, (std::vector<ChildRole>{"AXToolbar", "AXTextArea"}));
  EXPECT_EQ(s.apps[0].windows[0].document, "hi");
  EXPECT_TRUE(s.apps[0].windows[1].children.empty());
}

struct BadScenario {
  const char* text;
  const char* message;
};

class BadScenarios : public ::testing::TestWithParam<BadScenario> {};

TEST_P(BadScenarios, AreRefusedSayingWhereAndWhat) {
  try {
    parse(GetParam().text);
    ADD_FAILURE() << "accepted: " << GetParam().text;
  } catch (const ScenarioError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sim, BadScenarios,
    ::testing::Values(
        BadScenario{"[]", "expected an object"},
        BadScenario{R"({"clok": "virtual"})", "clok: unknown member"},
        BadScenario{R"({"clock": "fast"})", "clock: unknown value 'fast' (use virtual or real)"},
        BadScenario{R"({"clock": 1})", "clock: expected one of virtual or real"},
        BadScenario{R"({"apps": [{"pid": 1, "policy": "regulr"}]})",
                    "apps[0].policy: unknown value 'regulr' (use regular, accessory or prohibited)"},
        BadScenario{R"({"apps": [{"name": "x"}]})", "apps[0].pid: missing"},
        BadScenario{R"({"apps": [{"pid": 1.5}]})", "apps[0].pid: expected a whole number"},
        BadScenario{R"({"apps": [{"pid": -3}]})", "apps[0].pid: must be a positive process id"},
        BadScenario{R"({"apps": [{"pid": 1}, {"pid": 1}]})", "apps[1].pid: 1 is used by another app"},
        BadScenario{R"({"apps": [{"pid": 1, "frontmost": true}, {"pid": 2, "frontmost": true}]})",
                    "apps[1].frontmost: only one app can be frontmost"},
        BadScenario{R"({"apps": [{"pid": 1, "focus": "later"}]})",
                    "apps[0].focus: unknown value 'later' (use immediate, never or hung)"},
        BadScenario{R"({"apps": [{"pid": 1, "focus": {"afterMs": -5}}]})",
                    "apps[0].focus.afterMs: must be 0 or more"},
        BadScenario{R"({"apps": [{"pid": 1, "windows": [{"frame": [0, 0, 10]}]}]})",
                    "apps[0].windows[0].frame: expected [x, y, width, height]"},
        BadScenario{R"({"apps": [{"pid": 1, "windows": [{"frame": [0, 0, -1, 5]}]}]})",
                    "apps[0].windows[0]: the frame needs finite numbers and a size that is not negative"},
        BadScenario{R"({"apps": [{"pid": 1, "windows": [{"children": [3]}]}]})",
                    "apps[0].windows[0].children[0]: expected a role (a text) or null"},
        BadScenario{R"({"screens": []})", "screens: at least one screen is needed"},
        BadScenario{R"({"screens": [{"frame": [0, 0, 10, 10], "scale": 0}]})",
                    "screens[0].scale: must be a positive number"},
        BadScenario{R"({"chord": ["ctrl", "hyper"]})",
                    "chord: unknown modifier 'hyper' (use cmd, shift, option, ctrl or fn)"},
        BadScenario{R"({"responsible": "parent"})",
                    "responsible: unknown value 'parent' (use \"self\", null or an object)"},
        BadScenario{R"({"timeline": [{"action": "quit", "pid": 1}]})",
                    "timeline[0]: give exactly one of afterEvents and atMs"},
        BadScenario{R"({"timeline": [{"afterEvents": 1, "action": "explode", "pid": 1}]})",
                    "timeline[0].action: unknown value 'explode' (use quit, close, resize, move, "
                    "retitle, minimize, activate, renameApp, open, launch, grant, capture or focus)"},
        BadScenario{R"({"timeline": [{"afterEvents": 1, "action": "quit", "pid": 1}]})",
                    "timeline[0].pid: no app has pid 1"},
        BadScenario{R"({"apps": [{"pid": 1}], "timeline": [{"atMs": 5, "action": "close", "pid": 1, "window": "w"}]})",
                    "timeline[0].window: app 1 has no window 'w'"},
        BadScenario{R"({"apps": [{"pid": 1}], "timeline": [{"atMs": 5, "action": "resize", "pid": 1}]})",
                    "timeline[0].window: missing"},
        BadScenario{R"({"capture": {"exitStatus": 0}})", "capture.exitStatus: must be 1 to 255"},
        BadScenario{R"({"capture": "broken"})",
                    "capture: unknown value 'broken' (use image, noFile, emptyFile, notPng, cannotStart or diskFull)"},
        BadScenario{R"({"refuseEvents": ["touch"]})",
                    "refuseEvents: unknown value 'touch' (use keyboard, text, mouse or scroll)"},
        BadScenario{R"({"disclaim": "yes"})", "disclaim: unknown value 'yes' (use spawn, missing or fail)"}));

TEST(SimScenarioFile, LaterActionsMayNameWhatEarlierOnesBringIn) {
  const Scenario s = parse(R"({"timeline": [
      {"atMs": 1, "action": "launch", "app": {"pid": 5, "windows": [{"title": "One"}]}},
      {"atMs": 2, "action": "open", "pid": 5, "window": {"id": "two", "title": "Two"}},
      {"atMs": 3, "action": "close", "pid": 5, "window": "two"},
      {"atMs": 4, "action": "focus", "pid": 5, "focus": {"afterMs": 40}}]})");
  ASSERT_EQ(s.timeline.size(), 4u);
  const FocusBehaviour& focus = std::get<change::SetFocus>(s.timeline[3].change.what).focus;
  EXPECT_EQ(focus.answer, FocusAnswer::delayed);
  EXPECT_DOUBLE_EQ(focus.delay, 0.04);
}

class ScenarioFiles : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(path); }
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string message() {
    try {
      loadScenarioFile(path);
    } catch (const ScenarioError& e) {
      return e.what();
    }
    return "(loaded)";
  }
  std::string path = std::filesystem::temp_directory_path() /
                     ("cvmcp-scenario-" + std::to_string(getpid()) + ".json");
};

TEST_F(ScenarioFiles, FileProblemsAreNamed) {
  EXPECT_EQ(message(), "cannot read the file: No such file or directory");
  write("{\"apps\": [\n  {\"pid\": 1,}\n]}");
  EXPECT_EQ(message(),
            "not valid JSON: parse error at line 2, column 13: syntax error while parsing object key "
            "- unexpected '}'; expected string literal");
  write("");
  EXPECT_TRUE(message().starts_with("not valid JSON: ")) << message();
  write("\"just text\"");
  EXPECT_EQ(message(), "not valid JSON: the scenario must be a JSON object");
  write("{\"clock\": \"virtual\"}");
  EXPECT_EQ(message(), "(loaded)");
  EXPECT_EQ(loadScenarioFile(path).source, path);
  const std::string dir = std::filesystem::temp_directory_path();
  EXPECT_THROW(loadScenarioFile(dir), ScenarioError);
}

TEST(SimScenario, TheDemoDesktopHasTheMirrorItsSettingsAndAnEditor) {
  const Scenario s = demoScenario();
  EXPECT_NO_THROW(validateScenario(s));
  ASSERT_EQ(s.apps.size(), 2u);
  EXPECT_TRUE(s.apps[0].mirror);
  EXPECT_EQ(s.apps[0].windows[0].title, "Demo iPhone");
  EXPECT_EQ(s.apps[0].windows[1].title, s.apps[0].name) << "settings are titled after the app";
  EXPECT_EQ(s.apps[0].windows[1].mirror, false);
  EXPECT_TRUE(s.apps[1].windows[0].document.has_value());
}

}  // namespace
}  // namespace corvane::sim
