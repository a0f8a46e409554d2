// list_windows, select_window and release_window through the server, on the demo desktop: the
// mirroring app's phone and settings windows and a text editor in front.

#include <gtest/gtest.h>

#include <map>

#include "EngineFixture.hpp"
#include "platform/NoDesktop.hpp"

namespace corvane::testing {
namespace {

namespace change = sim::change;

constexpr Pid MIRROR = 501, EDITOR = 502;

JSON described(std::string_view id, std::string_view app, std::string_view bundleId, Pid pid,
               std::string_view title, bool selected) {
  return JSON::object({{"id", id},
                       {"app", app},
                       {"bundle_id", bundleId},
                       {"pid", pid},
                       {"title", title},
                       {"minimized", false},
                       {"selected", selected}});
}

const JSON EDITOR_W1 =
    described("w1", "Text Editor", "com.example.texteditor", EDITOR, "Untitled", false);
const JSON PHONE_W2 =
    described("w2", "Corvane", "com.example.corvane", MIRROR, "Demo iPhone", false);
const JSON SETTINGS_W3 =
    described("w3", "Corvane", "com.example.corvane", MIRROR, "Corvane", false);

std::string neverIssued(const std::string& id) {
  return "No window id '" + id +
         "' has been issued in this session, so it does not refer to anything. Call list_windows "
         "and use an id from its output - ids are positions in that listing, not names, so they "
         "cannot be guessed.";
}

std::string hasClosed(const std::string& id) {
  return "Window id '" + id + "' has closed since it was listed. Call list_windows again.";
}

class WindowTools : public ToolFixture {
 protected:
  void SetUp() override { scenario = sim::demoScenario(); }
};

TEST_F(WindowTools, ListingShowsEveryWindowOfRegularApps) {
  start();
  EXPECT_EQ(okJSON("list_windows"), JSON::array({EDITOR_W1, PHONE_W2, SETTINGS_W3}));
  EXPECT_EQ(okJSON("list_windows", JSON::object({{"app_filter", "COM.EXAMPLE.CORV"}})),
            JSON::array({PHONE_W2, SETTINGS_W3}));
  EXPECT_EQ(okJSON("list_windows", JSON::object({{"app_filter", "no such app"}})), JSON::array());
  EXPECT_EQ(fails("list_windows", JSON::object({{"app_filter", 3}})),
            "Argument 'app_filter' must be a string.");
  EXPECT_TRUE(logLines.empty());
}

TEST_F(WindowTools, SelectingByIdNeedsAListingFirst) {
  start();
  EXPECT_EQ(fails("select_window", JSON::object({{"window_id", "w1"}})), neverIssued("w1"));
  ok("list_windows");
  JSON expected = EDITOR_W1;
  expected.set("selected", true);
  expected.set("focus_confirmed", true);
  expected.set("mouse_mode", nullptr);
  EXPECT_EQ(okJSON("select_window", JSON::object({{"window_id", "w1"}})), expected);
  EXPECT_EQ(
      logLines,
      (std::vector<std::string>{"selected w1: Text Editor - Untitled (focus_confirmed=true)"}));
  EXPECT_EQ(okJSON("list_windows").asArray().at(0).find("selected")->asBool(), true);
}

TEST_F(WindowTools, IdsThisProcessNeverIssuedAreRefused) {
  start();
  ok("list_windows");
  for (const char* id : {"w0", "w-1", "w-0", "w4", "W1", "w", "w1.0", " w1", "w1 ", "w+-1", "w 1",
                         "w99999999999999999999", "window1"}) {
    EXPECT_EQ(fails("select_window", JSON::object({{"window_id", id}})), neverIssued(id)) << id;
  }
}

TEST_F(WindowTools, IdsInRangeThatNameNoEntryHaveClosed) {
  start();
  ok("list_windows");
  for (const char* id : {"w01", "w+1", "w002"}) {
    EXPECT_EQ(fails("select_window", JSON::object({{"window_id", id}})), hasClosed(id)) << id;
  }
  EXPECT_EQ(engine->selected(), nullptr);
}

TEST_F(WindowTools, AClosedWindowsIdIsReportedAsClosed) {
  start();
  ok("list_windows");
  desktop->apply({MIRROR, "phone", change::Close{}});
  EXPECT_EQ(fails("select_window", JSON::object({{"window_id", "w2"}})), hasClosed("w2"));
  // Still in the table until a full listing: the lookup found it and saw that it is gone.
  ok("list_windows");
  EXPECT_EQ(fails("select_window", JSON::object({{"window_id", "w2"}})), hasClosed("w2"));
  EXPECT_EQ(engine->windows().entry("w2"), nullptr);
}

TEST_F(WindowTools, AnIdMissingFromTheTableIsLookedUpAgainAfterAFullListing) {
  start();
  ok("list_windows", JSON::object({{"app_filter", "corvane"}}));  // w1, w2 are the mirror's
  desktop->apply({.pid = MIRROR, .what = change::Quit{}});
  ok("list_windows");  // drops w1, w2; the editor becomes w3
  EXPECT_EQ(fails("select_window", JSON::object({{"window_id", "w1"}})), hasClosed("w1"));
  EXPECT_EQ(okJSON("select_window", JSON::object({{"window_id", "w3"}})).find("title")->asString(),
            "Untitled");
}

TEST_F(WindowTools, SelectingByAppAndTitle) {
  start();
  ok("list_windows");
  const JSON phone =
      okJSON("select_window", JSON::object({{"app", "corvane"}, {"title_contains", "IPHONE"}}));
  EXPECT_EQ(phone.find("id")->asString(), "w2");
  EXPECT_EQ(desktop->frontmostPid(), MIRROR);
  // window_id wins over app.
  const JSON editor =
      okJSON("select_window", JSON::object({{"window_id", "w1"}, {"app", "corvane"}}));
  EXPECT_EQ(editor.find("app")->asString(), "Text Editor");
  EXPECT_EQ(fails("select_window", JSON::object({{"app", "Corvane"}, {"title_contains", "iPad"}})),
            "No window found for app='Corvane' title_contains='iPad'.");
  EXPECT_EQ(fails("select_window", JSON::object({{"title_contains", "Untitled"}})),
            "Give window_id, or app (and optionally title_contains).");
  EXPECT_EQ(fails("select_window"), "Give window_id, or app (and optionally title_contains).");
  EXPECT_EQ(fails("select_window", JSON::object({{"app", JSON::array()}})),
            "Argument 'app' must be a string.");
}

TEST_F(WindowTools, ANulInsideANameIsPartOfTheName) {
  start();
  ok("list_windows");
  using namespace std::string_literals;
  // Text after a NUL still counts: nothing is cut short as a C string would be.
  for (const std::string& app : {"\0zzz"s, "Text\0 Editor"s, "Text Editor\0"s}) {
    EXPECT_EQ(fails("select_window", JSON::object({{"app", app}})),
              "No window found for app='" + app + "' title_contains=''.");
  }
  EXPECT_EQ(fails("select_window", JSON::object({{"app", "Text"}, {"title_contains", "\0x"s}})),
            "No window found for app='Text' title_contains='\0x'."s);
  EXPECT_EQ(engine->selected(), nullptr);
}

TEST_F(WindowTools, AnUnconfirmedFocusIsShownNotFailed) {
  scenario.apps[0].focus = {sim::FocusAnswer::never, 0};
  start();
  const JSON phone = okJSON("select_window", JSON::object({{"app", "Corvane"}}));
  EXPECT_EQ(phone.find("focus_confirmed")->asBool(), false);
  // A window that never comes to the front never takes the chord either.
  EXPECT_EQ(phone.find("mouse_mode")->asBool(), false);
  EXPECT_NE(phone.find("mouse_mode_next_step"), nullptr);
  EXPECT_EQ(logLines.back(), "selected w1: Corvane - Demo iPhone (focus_confirmed=false)");
}

TEST_F(WindowTools, ReleaseForgetsTheSelectionButKeepsTheIds) {
  scenario.apps[1].windows[0].title = "";
  start();
  ok("list_windows");
  EXPECT_EQ(ok("release_window"), "No window was selected.");
  ok("select_window", JSON::object({{"app", "Text Editor"}}));
  EXPECT_EQ(ok("release_window"),
            "Released Text Editor (untitled); no activation chord was active.");
  EXPECT_EQ(logLines.back(), "released Text Editor (untitled)");
  EXPECT_EQ(engine->selected(), nullptr);
  EXPECT_EQ(ok("release_window"), "No window was selected.");
  EXPECT_EQ(fails("type_text", JSON::object({{"text", "x"}})),
            "No window selected. Call list_windows, then select_window.");
  ok("select_window", JSON::object({{"window_id", "w2"}}));
  EXPECT_EQ(ok("release_window"), "Released Corvane (Demo iPhone); activation chord sent again.");
}

TEST_F(WindowTools, WithoutTheGrantNothingIsListedOrSelected) {
  scenario.grants.accessibility = false;
  start();
  for (const char* tool : {"list_windows", "select_window"}) {
    const std::string message = fails(tool, JSON::object({{"app", "Corvane"}}));
    EXPECT_TRUE(message.starts_with("Accessibility")) << tool << ": " << message;
  }
  EXPECT_EQ(engine->windows().nextId(), 1);
  EXPECT_EQ(ok("release_window"), "No window was selected.");
}

TEST(WindowToolsWithoutDesktop, EveryToolThatNeedsOneSaysWhatIsMissing) {
  NoDesktop platform("this build has no backend for a real desktop", "corvane-mcp");
  Engine engine(platform, Settings{}, [](std::string_view) {});
  MCPServer server("corvane-mcp", "test", "");
  registerTools(server, engine);
  const std::string sentence = *platform.missingDesktop();
  // Arguments that pass each tool's own checks, so that the desktop is what stops it; a tool
  // missing here is called with none. A new tool that needs some fails this test (it answers
  // with its argument error) until it has a line.
  const std::map<std::string, JSON> arguments{
      {"select_window", JSON::object({{"window_id", "w1"}})},
      {"type_text", JSON::object({{"text", "hello"}})},
      {"press_keys", JSON::object({{"keys", "cmd+a"}})},
      {"hold_key", JSON::object({{"key", "a"}})},
      {"launch_ios_app", JSON::object({{"app_name", "Maps"}})},
      {"move_mouse", JSON::object({{"x", 1}, {"y", 2}})},
      {"nudge_mouse", JSON::object({{"dx", 1}, {"dy", 0}})},
      {"drag_mouse", JSON::object({{"path", JSON::array({JSON::array({1, 0})})}})},
      {"scroll_mouse", JSON::object({{"dy", 1}})},
  };
  for (const std::string& tool : server.order()) {
    if (tool == "check_access") continue;  // the diagnosis itself: it reports, never fails
    const auto given = arguments.find(tool);
    const JSON args = given != arguments.end() ? given->second : JSON::object();
    const JSON request =
        JSON::object({{"id", 1},
                      {"method", "tools/call"},
                      {"params", JSON::object({{"name", tool}, {"arguments", args}})}});
    const JSON result = *server.handle(request)->find("result");
    const bool released = tool == "release_window";
    EXPECT_EQ(result.find("isError")->asBool(), !released) << tool;
    EXPECT_EQ(result.find("content")->asArray().at(0).find("text")->asString(),
              released ? "No window was selected." : sentence)
        << tool;
  }
}

}  // namespace
}  // namespace corvane::testing
