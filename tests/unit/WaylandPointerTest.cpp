// The Wayland backend's pointer on a real sway: what a pointer that went away with a button
// down leaves behind, and how a new one clears it.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "Eventually.hpp"
#include "SwaySession.hpp"
#include "json/Json.hpp"
#include "platform/wayland/WaylandSession.hpp"

namespace corvane::testing {
namespace {

using wayland::WaylandConnection;
using wayland::WaylandSession;

std::unique_ptr<WaylandSession> openSession(SwaySession& sway) {
  std::string reason;
  auto connection = WaylandConnection::open(sway.waylandDisplay(), sway.runtimeDir(), 5, reason);
  EXPECT_TRUE(connection) << reason;
  if (!connection) return nullptr;
  auto session = WaylandSession::open(std::move(connection), reason);
  EXPECT_TRUE(session) << reason;
  return session;
}

// Whether sway's focus is on the window of `pid`.
bool focused(SwaySession& sway, pid_t pid) {
  const auto tree = readJSON(sway.swaymsg({"-t", "get_tree", "-r"}).value_or(""));
  if (!tree) return false;
  std::vector<const JSON*> nodes{&*tree};
  while (!nodes.empty()) {
    const JSON* node = nodes.back();
    nodes.pop_back();
    const JSON* nodePid = node->find("pid");
    if (nodePid && nodePid->asNumber() == pid) return node->find("focused")->asBool();
    for (const char* children : {"nodes", "floating_nodes"}) {
      if (const JSON* list = node->find(children)) {
        for (const JSON& child : list->asArray()) nodes.push_back(&child);
      }
    }
  }
  return false;
}

// A terminal floating 400x300 at (x, 100).
pid_t startWindow(SwaySession& sway, const std::string& title, int x) {
  sway.swaymsg({"for_window [title=\"" + title + "\"] \"floating enable, resize set 400 300, move position " +
                std::to_string(x) + " 100\""});
  const pid_t pid = sway.spawn({"foot", "--title", title, "cat"}, {{"LANG", "C.UTF-8"}},
                               sway.home() + "/foot.log");
  EXPECT_TRUE(eventually(10, [&] {
    const auto tree = sway.swaymsg({"-t", "get_tree"});
    return tree && tree->find("\"" + title + "\"") != std::string::npos &&
           tree->find("\"x\": " + std::to_string(x)) != std::string::npos;
  })) << title << " did not appear";
  return pid;
}

// A pointer destroyed with a button down, as when its process is killed, leaves sway counting
// the button as down: every later click, by any pointer, goes to the window it went down in.
// A new pointer that releases that button first clicks where it points.
TEST(WaylandPointer, AFreshPointerReleasesTheButtonALostOneLeftDown) {
  SwaySession sway;
  if (!sway.installed()) GTEST_SKIP() << sway.problem();
  ASSERT_TRUE(sway.available()) << sway.problem();
  const pid_t left = startWindow(sway, "Left", 100), right = startWindow(sway, "Right", 700);
  struct Case {
    bool releaseFirst;
    pid_t clickedInto;  // the window the new pointer's click focuses
  };
  for (const Case& c : {Case{false, left}, Case{true, right}}) {
    SCOPED_TRACE(c.releaseFirst ? "released first" : "not released first");
    sway.swaymsg({"[pid=" + std::to_string(left) + "] focus"});
    {
      auto lost = openSession(sway);
      ASSERT_TRUE(lost);
      lost->pointer().moveTo({300, 250}, lost->outputs().layout());
      lost->pointer().button(BTN_LEFT, true);
      ASSERT_TRUE(lost->connection().roundTrip());
    }  // gone with the button down
    auto fresh = openSession(sway);
    ASSERT_TRUE(fresh);
    if (c.releaseFirst) fresh->pointer().releaseLeftOver(BTN_LEFT);
    fresh->pointer().moveTo({900, 250}, fresh->outputs().layout());
    fresh->pointer().button(BTN_LEFT, true);
    fresh->pointer().button(BTN_LEFT, false);
    // sway reads the requests in order and moves its focus as it reads the press.
    ASSERT_TRUE(fresh->connection().roundTrip());
    EXPECT_TRUE(focused(sway, c.clickedInto));
    // Clean for the next case: the left-over button let go.
    fresh->pointer().releaseLeftOver(BTN_LEFT);
    ASSERT_TRUE(fresh->connection().roundTrip());
  }
}

}  // namespace
}  // namespace corvane::testing
