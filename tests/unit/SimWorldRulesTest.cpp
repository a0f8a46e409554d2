// The world's window rules are one rule whichever way they are reached: minimising, moving and
// resizing a window through accessibility and through the timeline leave the same desktop and
// the same journal lines besides the call's own line (axSet or timeline).

#include <memory>
#include <sstream>

#include "SimFixture.hpp"

namespace corvane::sim {
namespace {

struct RuleCase {
  const char* name;
  Pid pid;
  const char* window;
  bool mouseModeFirst;  // bring the phone forward and turn mouse mode on before the change
  const char* attribute;
  AXValue value;
  Change change;
};

// Everything the accessibility interface and the looking-in calls show of every window.
std::string snapshot(SimDesktop& desk) {
  Accessibility& ax = desk.accessibility();
  std::ostringstream out;
  out << "front " << desk.frontmostPid().value_or(0) << "\n";
  for (Pid pid : {MIRROR, EDITOR}) {
    const auto windows = axAs<ElementList>(ax.attribute(ax.applicationElement(pid), "AXWindows"));
    for (const Element& w : windows.value_or(ElementList{})) {
      const auto title = axAs<std::string>(ax.attribute(w, "AXTitle")).value_or("?");
      const auto frame = desk.frame(pid, title).value_or(Rect{});
      out << pid << " " << title << " frame " << frame.x << "," << frame.y << "," << frame.width
          << "," << frame.height << " minimized "
          << axAs<bool>(ax.attribute(w, "AXMinimized")).value_or(false) << " main "
          << axAs<bool>(ax.attribute(w, "AXMain")).value_or(false) << " key "
          << axAs<bool>(ax.attribute(w, "AXFocused")).value_or(false) << " mouseMode "
          << desk.mouseMode(pid, title).value_or(false) << " children "
          << axAs<ElementList>(ax.attribute(w, "AXChildren")).value_or(ElementList{}).size()
          << "\n";
    }
  }
  return out.str();
}

// The journal's lines from `from` on, but for the call's own line.
std::string effects(const SimDesktop& desk, size_t from) {
  std::string out;
  for (size_t i = from; i < desk.journal().size(); ++i) {
    const JSON& line = desk.journal()[i];
    const std::string op = line.find("op")->asString();
    if (op != "axSet" && op != "timeline") out += writeJSON(line).value_or("?") + "\n";
  }
  return out;
}

class WindowRules : public ::testing::TestWithParam<RuleCase> {
 protected:
  std::unique_ptr<SimDesktop> start() {
    SimOptions options;
    options.keepJournal = true;
    Scenario scenario = demoScenario();
    scenario.cursor = Point{200, 300};  // inside the phone, so its title bar shows
    auto desk = std::make_unique<SimDesktop>(scenario, options);
    if (GetParam().mouseModeFirst) {
      Accessibility& ax = desk->accessibility();
      ax.setAttribute(ax.applicationElement(MIRROR), "AXFrontmost", true);
      desk->events().postToPid(MIRROR, Event::flagsChanged(59, EventFlag::control));
      desk->events().postToPid(MIRROR,
                               Event::flagsChanged(58, EventFlag::control | EventFlag::option));
      desk->events().postToPid(MIRROR, Event::flagsChanged(58, EventFlag::control));
      desk->events().postToPid(MIRROR, Event::flagsChanged(59, 0));
      EXPECT_EQ(desk->mouseMode(MIRROR, "phone"), true) << "the setting-up went wrong";
    }
    return desk;
  }
};

TEST_P(WindowRules, AccessibilityAndTimelineAgree) {
  const RuleCase& c = GetParam();
  auto throughAx = start();
  auto throughTimeline = start();
  const size_t axFrom = throughAx->journal().size();
  const size_t timelineFrom = throughTimeline->journal().size();

  Accessibility& ax = throughAx->accessibility();
  Element target;
  const auto windows = axAs<ElementList>(ax.attribute(ax.applicationElement(c.pid), "AXWindows"));
  for (const Element& w : windows.value_or(ElementList{})) {
    if (axAs<std::string>(ax.attribute(w, "AXTitle")) == c.window) target = w;
  }
  ASSERT_TRUE(target) << c.window;
  EXPECT_TRUE(ax.setAttribute(target, c.attribute, c.value));
  throughTimeline->apply(c.change);
  EXPECT_EQ(throughTimeline->journal().back().find("done")->asBool(), true);

  EXPECT_EQ(snapshot(*throughAx), snapshot(*throughTimeline));
  EXPECT_EQ(effects(*throughAx, axFrom), effects(*throughTimeline, timelineFrom));
}

INSTANTIATE_TEST_SUITE_P(
    Sim, WindowRules,
    ::testing::Values(
        RuleCase{"minimiseTheKeyWindow", EDITOR, PAGE, false, "AXMinimized", true,
                 {EDITOR, "editor", change::Minimize{}}},
        RuleCase{"minimiseABackWindow", MIRROR, SETTINGS, false, "AXMinimized", true,
                 {MIRROR, "settings", change::Minimize{}}},
        RuleCase{"minimiseAPhoneInMouseMode", MIRROR, PHONE, true, "AXMinimized", true,
                 {MIRROR, "phone", change::Minimize{}}},
        RuleCase{"moveThePhoneAwayFromTheCursor", MIRROR, PHONE, false, "AXPosition",
                 Point{700, 10},
                 {MIRROR, "phone", change::Move{{700, 10}}}},
        RuleCase{"moveAPhoneInMouseMode", MIRROR, PHONE, true, "AXPosition", Point{-5, 0.5},
                 {MIRROR, "phone", change::Move{{-5, 0.5}}}},
        RuleCase{"resizeTheEditor", EDITOR, PAGE, false, "AXSize", Size{300, 0},
                 {EDITOR, "editor", change::Resize{{300, 0}}}},
        RuleCase{"shrinkThePhoneAwayFromTheCursor", MIRROR, PHONE, true, "AXSize", Size{50, 50},
                 {MIRROR, "phone", change::Resize{{50, 50}}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvane::sim
