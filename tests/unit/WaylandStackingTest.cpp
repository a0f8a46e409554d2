// What the compositors' IPC replies say covers what: sway's tree and Hyprland's clients with
// their monitors, read into the shown views front to back.

#include <gtest/gtest.h>

#include <string>

#include "platform/wayland/HyprlandReplies.hpp"
#include "platform/wayland/HyprlandStacking.hpp"
#include "platform/wayland/SwayReplies.hpp"
#include "platform/wayland/SwayStacking.hpp"

namespace corvane::wayland {
namespace {

std::string swayView(int id, const char* app, int x, int width, bool visible,
                     const char* type = "con", int fullscreen = 0) {
  return "{\"id\":" + std::to_string(id) + ",\"type\":\"" + type + "\",\"pid\":" +
         std::to_string(100 + id) + ",\"app_id\":\"" + app + "\",\"name\":\"" + app +
         "\",\"visible\":" + (visible ? "true" : "false") +
         ",\"fullscreen_mode\":" + std::to_string(fullscreen) + ",\"rect\":{\"x\":" +
         std::to_string(x) + ",\"y\":0,\"width\":" + std::to_string(width) +
         ",\"height\":100},\"window_rect\":{\"x\":2,\"y\":2,\"width\":" +
         std::to_string(width - 4) + ",\"height\":96},\"nodes\":[],\"floating_nodes\":[]}";
}

std::string swayTree(const std::string& tiled, const std::string& floating) {
  return "{\"id\":1,\"type\":\"root\",\"nodes\":[{\"id\":2,\"type\":\"output\",\"nodes\":[{\"id\":"
         "3,\"type\":\"workspace\",\"nodes\":[" + tiled + "],\"floating_nodes\":[" + floating +
         "]}],\"floating_nodes\":[]}],\"floating_nodes\":[]}";
}

struct Expected {
  std::vector<std::string> apps;  // front to back
};

std::vector<std::string> appsOf(const std::vector<IpcView>& views, const std::vector<ShownView>& shown) {
  std::vector<std::string> apps;
  for (const ShownView& s : shown) apps.push_back(views.at(s.view).appId);
  return apps;
}

TEST(CompositorStacking, SwayShowsFullscreenAboveFloatingAboveTiledAndHidesTheInvisible) {
  struct Case {
    const char* what;
    std::string tree;
    std::vector<std::string> frontToBack;
  };
  const Case cases[] = {
      {"tiled side by side", swayTree(swayView(10, "left", 0, 100, true) + "," + swayView(11, "right", 100, 100, true), ""),
       {"right", "left"}},
      {"floating above tiled, the later floating on top",
       swayTree(swayView(10, "tiled", 0, 200, true),
                swayView(20, "low", 50, 50, true, "floating_con") + "," +
                    swayView(21, "high", 60, 50, true, "floating_con")),
       {"high", "low", "tiled"}},
      {"a hidden tab and another workspace are not shown",
       swayTree(swayView(10, "shown", 0, 200, true) + "," + swayView(11, "hidden", 0, 200, false), ""),
       {"shown"}},
      {"fullscreen above floating",
       swayTree(swayView(10, "full", 0, 200, true, "con", 1),
                swayView(20, "floater", 50, 50, true, "floating_con")),
       {"full", "floater"}},
      {"a view whose rectangle is not numbers cannot be hit; the rest still stack",
       swayTree(swayView(10, "tiled", 0, 200, true),
                [] {
                  std::string odd = swayView(20, "odd", 50, 50, true, "floating_con");
                  odd.replace(odd.find("\"rect\":{\"x\":50"), 14, "\"rect\":{\"x\":\"5\"");
                  return odd;
                }()),
       {"tiled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto views = swayViewsFromTree(c.tree);
    ASSERT_TRUE(views);
    const auto shown = swayShownViews(c.tree, *views);
    ASSERT_TRUE(shown);
    EXPECT_EQ(appsOf(*views, *shown), c.frontToBack);
  }
  const auto views = swayViewsFromTree(swayTree(swayView(10, "a", 0, 100, true), ""));
  const auto shown = swayShownViews(swayTree(swayView(10, "a", 0, 100, true), ""), *views);
  ASSERT_EQ(shown->size(), 1u);
  EXPECT_EQ(shown->front().area, (Rect{0, 0, 100, 100})) << "borders included";
  EXPECT_FALSE(swayShownViews("[1,2]", {}));
  EXPECT_FALSE(swayShownViews("{\"nodes\":{}}", {}));
}

std::string hyprClient(const char* cls, int workspace, bool floating, int history,
                       bool fullscreen = false, bool hidden = false, bool mapped = true) {
  return std::string("{\"class\":\"") + cls + "\",\"title\":\"" + cls + "\",\"pid\":7,\"at\":[10,"
         "20],\"size\":[300,200],\"mapped\":" + (mapped ? "true" : "false") + ",\"hidden\":" +
         (hidden ? "true" : "false") + ",\"floating\":" + (floating ? "true" : "false") +
         ",\"fullscreen\":" + (fullscreen ? "1" : "0") + ",\"focusHistoryID\":" +
         std::to_string(history) + ",\"workspace\":{\"id\":" + std::to_string(workspace) + "}}";
}

TEST(CompositorStacking, HyprlandShowsTheActiveWorkspacesWithTheRecentlyFocusedFloatingOnTop) {
  const std::string monitors =
      "[{\"name\":\"HEADLESS-1\",\"activeWorkspace\":{\"id\":1},\"specialWorkspace\":{\"id\":0}}]";
  const std::string clients =
      "[" + hyprClient("tiled", 1, false, 0) + "," + hyprClient("unmapped", 1, false, 5, false, false, false) +
      "," + hyprClient("old-float", 1, true, 3) + "," + hyprClient("new-float", 1, true, 1) + "," +
      hyprClient("elsewhere", 2, false, 2) + "," + hyprClient("hidden", 1, false, 4, false, true) +
      "," + hyprClient("full", 1, false, -1, true) + "]";
  const auto views = hyprlandViewsFromClients(clients);
  ASSERT_TRUE(views);
  const auto shown = hyprlandShownViews(clients, monitors);
  ASSERT_TRUE(shown);
  EXPECT_EQ(appsOf(*views, *shown),
            (std::vector<std::string>{"full", "new-float", "old-float", "tiled"}));
  std::string odd = hyprClient("odd", 1, true, 0);
  odd.replace(odd.find("\"at\":[10,"), 9, "\"at\":[\"\",");
  const auto withOdd = hyprlandShownViews("[" + odd + "," + hyprClient("tiled", 1, false, 1) + "]", monitors);
  ASSERT_TRUE(withOdd) << "a client without a usable place costs only itself";
  ASSERT_EQ(withOdd->size(), 1u);
  EXPECT_EQ(withOdd->front().view, 1u);
  EXPECT_FALSE(hyprlandShownViews(clients, "{}"));
  EXPECT_FALSE(hyprlandShownViews("[1]", monitors));
}

}  // namespace
}  // namespace corvane::wayland
