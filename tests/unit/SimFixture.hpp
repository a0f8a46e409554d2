#pragma once
// A simulated desktop for tests, with verbs in the desktop's own terms. It starts from the demo
// desktop: the mirroring app (pid 501) with its "Demo iPhone" and "Corvane" windows, and the
// text editor (pid 502, window "Untitled") in front. Tests change `scenario` before the first
// use of `desk()`.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sim/SimDesktop.hpp"

namespace corvane::sim {

inline constexpr Pid MIRROR = 501;
inline constexpr Pid EDITOR = 502;
inline constexpr const char* PHONE = "Demo iPhone";
inline constexpr const char* SETTINGS = "Corvane";
inline constexpr const char* PAGE = "Untitled";

class SimFixture : public ::testing::Test {
 protected:
  Scenario scenario = demoScenario();
  SimOptions options = [] {
    SimOptions o;
    o.keepJournal = true;
    return o;
  }();

  SimDesktop& desk() {
    if (!sim_) sim_ = std::make_unique<SimDesktop>(scenario, options);
    return *sim_;
  }
  Accessibility& ax() { return desk().accessibility(); }
  Events& events() { return desk().events(); }
  double now() { return desk().clock().uptime(); }
  void sleep(double seconds) { desk().clock().sleep(Seconds{seconds}); }

  Element app(Pid pid, double timeout = 1.0) {
    Element e = ax().applicationElement(pid);
    ax().setMessagingTimeout(e, timeout);
    return e;
  }

  // The window's element, found by title the way the engine finds windows.
  Element window(Pid pid, const std::string& title) {
    const auto list = axAs<ElementList>(ax().attribute(app(pid), "AXWindows"));
    for (const Element& w : list.value_or(ElementList{})) {
      if (axAs<std::string>(ax().attribute(w, "AXTitle")) == title) return w;
    }
    ADD_FAILURE() << "no window '" << title << "' in app " << pid;
    return {};
  }

  // One focus request as the engine makes it: frontmost, raise, main.
  void requestFocus(Pid pid, const std::string& title) {
    const Element w = window(pid, title);
    ax().setAttribute(app(pid), "AXFrontmost", true);
    ax().performAction(w, "AXRaise");
    ax().setAttribute(w, "AXMain", true);
  }

  bool frontmost(Pid pid) { return axAs<bool>(ax().attribute(app(pid), "AXFrontmost")) == true; }

  // The roles of the window's children as read now; "?" for a role that cannot be read.
  std::vector<std::string> childRoles(Pid pid, const std::string& title) {
    std::vector<std::string> roles;
    const auto children = axAs<ElementList>(ax().attribute(window(pid, title), "AXChildren"));
    for (const Element& c : children.value_or(ElementList{})) {
      roles.push_back(axAs<std::string>(ax().attribute(c, "AXRole")).value_or("?"));
    }
    return roles;
  }

  // The chord's modifiers pressed in order and released in reverse, as modifier-change events.
  void tapChord(Pid pid) {
    events().postToPid(pid, Event::flagsChanged(59, EventFlag::control));
    events().postToPid(pid, Event::flagsChanged(58, EventFlag::control | EventFlag::option));
    events().postToPid(pid, Event::flagsChanged(58, EventFlag::control));
    events().postToPid(pid, Event::flagsChanged(59, 0));
  }

  void typeKey(Pid pid, std::uint16_t keyCode, std::uint64_t flags = 0) {
    events().postToPid(pid, Event::keyDown(keyCode, flags));
    events().postToPid(pid, Event::keyUp(keyCode, flags));
  }

  // The journal's lines with this op, in order.
  std::vector<JSON> lines(std::string_view op) {
    std::vector<JSON> out;
    for (const JSON& line : desk().journal()) {
      if (line.find("op") && line.find("op")->asString() == op) out.push_back(line);
    }
    return out;
  }

 private:
  std::unique_ptr<SimDesktop> sim_;
};

}  // namespace corvane::sim
