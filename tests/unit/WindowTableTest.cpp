// The window table: which windows are listed, the ids they get and keep, and what a listing
// shows of them.

#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "mcp/Tool.hpp"

namespace corvane::testing {
namespace {

namespace change = sim::change;

class WindowTable : public EngineFixture {
 protected:
  void SetUp() override {
    sim::AppSpec& notes = scenario.addApp(100, "Notes", "com.example.notes");
    notes.addWindow("Groceries", {0, 0, 400, 300}).id = "groceries";
    notes.addWindow("Ideas", {50, 50, 400, 300}).id = "ideas";
    scenario.addApp(200, "Corvane", "com.example.corvane")
        .addWindow("Demo iPhone", {500, 0, 390, 844});
  }

  std::vector<std::string> ids(const std::vector<ListedWindow>& listed) {
    std::vector<std::string> out;
    for (const auto& w : listed) out.push_back(w.id + " " + w.entry->title);
    return out;
  }

  void apply(const sim::Change& c) { desktop->apply(c); }
};

using Ids = std::vector<std::string>;

TEST_F(WindowTable, IdsStayBoundToTheirWindowsAndAreNeverReused) {
  start();
  EXPECT_EQ(ids(engine->windows().scan("")), (Ids{"w1 Groceries", "w2 Ideas", "w3 Demo iPhone"}));
  EXPECT_EQ(ids(engine->windows().scan("")), (Ids{"w1 Groceries", "w2 Ideas", "w3 Demo iPhone"}));

  apply({.pid = 100, .what = change::Open{sim::WindowSpec{.title = "Recipes"}}});
  apply({100, "groceries", change::Close{}});
  // A filtered listing sees only part of the desktop, so it drops nothing.
  EXPECT_EQ(ids(engine->windows().scan("notes")), (Ids{"w4 Recipes", "w2 Ideas"}));
  EXPECT_NE(engine->windows().entry("w1"), nullptr);
  EXPECT_FALSE(engine->windows().alive(*engine->windows().entry("w1")));

  EXPECT_EQ(ids(engine->windows().scan("")), (Ids{"w4 Recipes", "w2 Ideas", "w3 Demo iPhone"}));
  EXPECT_EQ(engine->windows().entry("w1"), nullptr);
  apply({.pid = 200, .what = change::Open{sim::WindowSpec{.title = "Demo iPad"}}});
  EXPECT_EQ(ids(engine->windows().scan("corvane")), (Ids{"w5 Demo iPad", "w3 Demo iPhone"}));
  EXPECT_EQ(engine->windows().nextId(), 6);
}

TEST_F(WindowTable, ListingRefreshesNameAndTitleButKeepsTheEntry) {
  start();
  const WindowRef first = engine->windows().scan("")[0].entry;
  apply({.pid = 100, .what = change::RenameApp{"Notebook"}});
  apply({100, "groceries", change::Retitle{"Shopping"}});

  // Until the next listing the entry keeps the old title, but describe reads the live one.
  const JSON described = engine->describe("w1", first);
  EXPECT_EQ(described, JSON::object({{"id", "w1"},
                                     {"app", "Notes"},
                                     {"bundle_id", "com.example.notes"},
                                     {"pid", 100},
                                     {"title", "Shopping"},
                                     {"minimized", false},
                                     {"selected", false}}));
  EXPECT_EQ(first->title, "Groceries");

  const auto listed = engine->windows().scan("");
  EXPECT_EQ(listed[0].id, "w1");
  EXPECT_EQ(listed[0].entry, first);  // the same shared entry, updated in place
  EXPECT_EQ(first->app, "Notebook");
  EXPECT_EQ(first->title, "Shopping");
}

TEST_F(WindowTable, OnlyRegularAppsWithOrdinaryWindowsAreListed) {
  scenario.addApp(300, "Menu Extra", "com.example.extra").policy = ActivationPolicy::accessory;
  scenario.apps.back().addWindow("Popover", {0, 0, 100, 100});
  scenario.addApp(400, "Agent", "com.example.agent").policy = ActivationPolicy::prohibited;
  scenario.apps.back().addWindow("Hidden", {0, 0, 100, 100});
  scenario.addApp(500, "Dock Thing", "com.example.dock").addWindow("Strip", {0, 0, 100, 20}).layer =
      20;
  sim::AppSpec& mixed = scenario.addApp(600, "Mixed", "com.example.mixed");
  mixed.addWindow("Palette", {0, 0, 100, 100}).layer = 3;
  mixed.addWindow("Canvas", {0, 0, 100, 100});
  start();

  const auto listed = engine->windows().scan("");
  Ids names;
  for (const auto& w : listed) names.push_back(w.entry->app + ": " + w.entry->title);
  // The mixed app is listed once, with every window it reports.
  EXPECT_EQ(names, (Ids{"Notes: Groceries", "Notes: Ideas", "Corvane: Demo iPhone",
                        "Mixed: Palette", "Mixed: Canvas"}));
  // Owners of ordinary windows, whatever their policy; the listing leaves out what is not regular.
  EXPECT_EQ(engine->windows().windowOwnerPids(), (std::vector<Pid>{100, 200, 300, 400, 600}));
}

TEST_F(WindowTable, FilterMatchesNameOrBundleIdWithoutRegardToCase) {
  scenario.addApp(300, "Écrit", "org.example.ECRIT").addWindow("Draft", {0, 0, 10, 10});
  start();
  const std::pair<std::string, Ids> cases[] = {
      {"NOTES", {"w1 Groceries", "w2 Ideas"}},
      {" \tcom.EXAMPLE\t ", {"w1 Groceries", "w2 Ideas", "w3 Demo iPhone"}},
      {"écr", {"w4 Draft"}},
      {"org.example.ecrit", {"w4 Draft"}},
      {"nothing", {}},
  };
  engine->windows().scan("");  // number all windows first, so ids do not depend on the order of cases
  for (const auto& [filter, expected] : cases)
    EXPECT_EQ(ids(engine->windows().scan(filter)), expected) << filter;
}

TEST_F(WindowTable, FindTakesTheFirstMatchingTitle) {
  start();
  EXPECT_EQ(engine->windows().find("notes", "").id, "w1");
  EXPECT_EQ(engine->windows().find("notes", "IDE").id, "w2");
  try {
    engine->windows().find("Notes", "Budget");
    ADD_FAILURE() << "found a window that does not exist";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message(), "No window found for app='Notes' title_contains='Budget'.");
  }
}

TEST_F(WindowTable, FrameReadsAndTheirFailures) {
  sim::AppSpec& odd = scenario.addApp(300, "Odd", "com.example.odd");
  odd.addWindow("No Size", {0, 0, 10, 10}).unreadable = {"AXSize"};
  odd.addWindow("Bad Position", {0, 0, 10, 10}).undecodable = {"AXPosition"};
  start();
  const auto listed = engine->windows().scan("");
  EXPECT_EQ(engine->windows().windowFrame(*listed[0].entry), (Rect{0, 0, 400, 300}));
  const std::pair<size_t, std::string> failures[] = {
      {3, "Could not read the window's position and size."},
      {4, "Could not decode the window's geometry."},
  };
  for (const auto& [index, message] : failures) {
    try {
      engine->windows().windowFrame(*listed.at(index).entry);
      ADD_FAILURE() << "read a frame for " << listed.at(index).entry->title;
    } catch (const ToolError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

TEST_F(WindowTable, UnreadableWindowsAndAppsStillList) {
  sim::AppSpec& bare = scenario.addApp(300, "", "");
  bare.name.reset();
  bare.bundleId.reset();
  bare.addWindow("", {0, 0, 10, 10}).unreadable = {"AXTitle"};
  start();
  const auto listed = engine->windows().scan("");
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(engine->describe(listed[3].id, listed[3].entry), JSON::object({{"id", "w4"},
                                                                           {"app", ""},
                                                                           {"bundle_id", ""},
                                                                           {"pid", 300},
                                                                           {"title", ""},
                                                                           {"minimized", false},
                                                                           {"selected", false}}));
}

TEST_F(WindowTable, AliveFollowsTheAppAndTheWindow) {
  start();
  const auto listed = engine->windows().scan("");
  EXPECT_TRUE(engine->windows().alive(*listed[0].entry));
  apply({100, "ideas", change::Close{}});
  EXPECT_FALSE(engine->windows().alive(*listed[1].entry));
  apply({.pid = 100, .what = change::Quit{}});
  EXPECT_FALSE(engine->windows().alive(*listed[0].entry));
  EXPECT_TRUE(engine->windows().alive(*listed[2].entry));
}

}  // namespace
}  // namespace corvane::testing
