#include "DesktopUnderTest.hpp"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

#ifdef CORVANE_HAS_X11
#include "X11Desktop.hpp"
#endif
#ifndef __APPLE__
#include "SwayDesktop.hpp"
#endif

namespace corvane::testing {

bool KeyEvent::isModifier() const {
  // Shift_L ... Hyper_R, and the ISO level shifts.
  return (keysym >= 0xffe1 && keysym <= 0xffee) || (keysym >= 0xfe01 && keysym <= 0xfe13);
}

std::string KeyEvent::text() const {
  char buffer[8] = {};
  const int size = xkb_keysym_to_utf8(keysym, buffer, sizeof buffer);
  return size > 1 ? std::string(buffer) : std::string();
}

size_t Received::keysPressed() const {
  return static_cast<size_t>(std::count_if(keys.begin(), keys.end(), [](const KeyEvent& k) { return k.pressed; }));
}
size_t Received::keysReleased() const { return keys.size() - keysPressed(); }
size_t Received::buttonsPressed() const {
  return static_cast<size_t>(
      std::count_if(buttons.begin(), buttons.end(), [](const ButtonEvent& b) { return b.pressed; }));
}
size_t Received::buttonsReleased() const { return buttons.size() - buttonsPressed(); }

std::vector<std::string> Received::typed() const {
  std::vector<std::string> typed;
  for (const KeyEvent& key : keys) {
    if (key.pressed && !key.isModifier()) typed.push_back(key.text());
  }
  return typed;
}

const char* nameOf(Fault fault) {
  switch (fault) {
    case Fault::closed: return "closed";
    case Fault::hidden: return "hidden";
    case Fault::unfocused: return "unfocused";
    case Fault::managerRestarted: return "managerRestarted";
    case Fault::stalled: return "stalled";
    case Fault::killed: return "killed";
  }
  return "";
}

std::vector<std::string> DesktopUnderTest::serverCommandAsDesktopUser(const std::string& binary) {
  return {binary};
}

std::optional<LoggingWindow> DesktopUnderTest::startPaintedWindow(const std::string& title,
                                                                  std::uint32_t rgb, Rect frame) {
  return startLoggingWindow(title, rgb, frame);
}

void DesktopUnderTest::restartWindowManager() {}

std::optional<std::string> DesktopUnderTest::cannot(Fault fault) const {
  if (fault == Fault::managerRestarted) return name() + " has no window manager of its own to restart";
  return std::nullopt;
}

std::string DesktopUnderTest::hiddenWords(const std::string& app) const {
  return hasHiddenState() ? app + " was hidden" : "another window took the focus from " + app;
}

bool DesktopUnderTest::setScale(int scale) { return scale == 1; }

const std::vector<DesktopKind>& desktopsUnderTest() {
  static const std::vector<DesktopKind> kinds = {
#ifdef CORVANE_HAS_X11
      {"x11", [] { return std::unique_ptr<DesktopUnderTest>(std::make_unique<X11Desktop>()); }},
#endif
#ifndef __APPLE__
      {"sway", [] { return std::unique_ptr<DesktopUnderTest>(std::make_unique<SwayDesktop>()); }},
#endif
  };
  return kinds;
}

std::optional<Rect> DesktopUnderTest::keepAbove(const LoggingWindow&, const LoggingWindow&) {
  return std::nullopt;
}

}  // namespace corvane::testing
