// The Wayland backend and the window engine on a compositor of the test's own that also answers
// sway's IPC (FakeCompositorWindows): no one window's data hides the others, and the pointer and
// capture act on where the selected window is at the time of the call, or say why they cannot.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "FakeCompositorWindows.hpp"
#include "base/ToolError.hpp"
#include "engine/Engine.hpp"
#include "platform/wayland/WaylandBackend.hpp"

namespace corvane::testing {
namespace {

using Quirk = FakeCompositorWindows::TreeQuirk;

class WaylandWindowPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    connection = wayland::connect({{"XDG_RUNTIME_DIR", compositor.runtimeDir()},
                                   {"WAYLAND_DISPLAY", compositor.socketName()},
                                   {"SWAYSOCK", compositor.swaySock()}},
                                  2.0);
    ASSERT_TRUE(connection.platform) << connection.reason;
    Settings settings;
    settings.keyDelay = Seconds{0};
    settings.focusTimeout = Seconds{0.5};
    settings.focusSettle = Seconds{0};
    engine = std::make_unique<Engine>(*connection.platform, settings, [](std::string_view) {});
  }

  static FakeCompositorWindows::Window window(std::string title, std::string appId,
                                              Quirk quirk = Quirk::none) {
    FakeCompositorWindows::Window w;
    w.title = std::move(title);
    w.appId = std::move(appId);
    w.pid = getpid();
    w.x = 100;
    w.y = 80;
    w.width = 400;
    w.height = 300;
    w.quirk = quirk;
    return w;
  }

  // "title" of every window listed, sorted.
  std::vector<std::string> listed() {
    std::vector<std::string> titles;
    for (const ListedWindow& w : engine->windows().scan("")) titles.push_back(w.entry->title);
    std::sort(titles.begin(), titles.end());
    return titles;
  }

  WindowRef selectTitled(const std::string& title) {
    for (const ListedWindow& w : engine->windows().scan("")) {
      if (w.entry->title == title) {
        engine->select(w.entry);
        return w.entry;
      }
    }
    ADD_FAILURE() << title << " is not listed";
    return nullptr;
  }

  FakeCompositorWindows compositor;
  Connection connection;
  std::unique_ptr<Engine> engine;
};

// Each way one window's entry can be odd, beside a plain neighbour: the neighbour is always
// listed, and the odd one whenever the compositor names its process.
TEST_F(WaylandWindowPlaces, OneWindowsOddDataHidesNoOtherWindow) {
  const struct {
    const char* name;
    std::string title;
    Quirk quirk;
    bool described;
    std::vector<std::string> listed;
  } CASES[] = {
      {"a title that is not UTF-8",
       "bad\xff\xfe"
       "end",
       Quirk::none,
       true,
       {"bad\uFFFD\uFFFDend", "neighbour"}},
      {"no rectangles in the tree", "odd", Quirk::noRect, true, {"neighbour", "odd"}},
      {"rectangles of strings", "odd", Quirk::badRect, true, {"neighbour", "odd"}},
      {"a null name in the tree", "odd", Quirk::nullTitle, true, {"neighbour", "odd"}},
      {"children that are no list", "odd", Quirk::badChildren, true, {"neighbour", "odd"}},
      {"a pid as text", "odd", Quirk::stringPid, true, {"neighbour"}},
      {"a node that is no object", "odd", Quirk::notAnObject, true, {"neighbour"}},
      {"missing from the tree", "odd", Quirk::absent, true, {"neighbour"}},
      {"never described", "odd", Quirk::none, false, {"neighbour"}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    const auto neighbour = compositor.open(window("neighbour", "wev"));
    const auto odd = compositor.open(window(c.title, "foot", c.quirk), c.described);
    EXPECT_EQ(listed(), c.listed);
    // And a window that comes later is listed with them.
    const auto later = compositor.open(window("later", "wev"));
    std::vector<std::string> withLater = c.listed;
    withLater.push_back("later");
    std::sort(withLater.begin(), withLater.end());
    EXPECT_EQ(listed(), withLater);
    for (const auto id : {neighbour, odd, later}) compositor.close(id);
  }
}

// The window is selected at (100, 80); then something changes before the next call, with no
// word from the compositor's window list (a move is not one of its events).
TEST_F(WaylandWindowPlaces, ThePointerAndCaptureUseTheWindowsPlaceOfTheCall) {
  const std::string unknown = "Where the window lies now is unknown: ";
  const struct {
    const char* name;
    Quirk quirk;
    bool ipcSilent;
    std::optional<Point> point;  // where the window point (10, 20) lies, or the refusal:
    std::string refusal;
  } CASES[] = {
      {"moved to (700, 300)", Quirk::none, false, Point{710, 320}, ""},
      {"the IPC stopped answering", Quirk::none, true, std::nullopt,
       unknown + "sway's IPC at " + compositor.swaySock() +
           " gave no answer this time, and an older one is not used for the pointer or a capture. "
           "Call again once it answers."},
      {"the tree gives no rectangle any more", Quirk::noRect, false, std::nullopt,
       unknown +
           "sway's IPC gives no rectangle for it (it may be opening or closing). Call again."},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    compositor.setIpcSilent(false);
    FakeCompositorWindows::Window probe = window("probe", "wev");
    const auto id = compositor.open(probe);
    const WindowRef selected = selectTitled("probe");
    ASSERT_TRUE(selected);
    EXPECT_EQ(engine->pointer().windowPoint(*engine->target(), 10, 20).point, (Point{110, 100}));

    probe.x = 700;
    probe.y = 300;
    probe.quirk = c.quirk;
    compositor.change(id, probe, /*done=*/false);
    compositor.setIpcSilent(c.ipcSilent);
    // The next call.
    const WindowRef target = engine->target();
    if (c.point) {
      EXPECT_EQ(engine->pointer().windowPoint(*target, 10, 20).point, *c.point);
    } else {
      for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "capture" : "pointer");
        try {
          if (capture)
            engine->capture().captureWindow(*target, std::nullopt);
          else
            engine->pointer().windowPoint(*target, 10, 20);
          ADD_FAILURE() << "no refusal";
        } catch (const ToolError& e) {
          EXPECT_EQ(e.message(), c.refusal);
        }
      }
    }
    compositor.close(id);
  }
}

}  // namespace
}  // namespace corvane::testing
