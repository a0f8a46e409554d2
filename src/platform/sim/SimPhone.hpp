#pragma once
// The phone a mirror window shows: its screen (the window's frame, in window points), the
// phone's own pointer on it, and what the screen shows (the home screen or an open app).
//
// The phone is reached through a relative pointer: it is sent movement, never positions, and
// applies its own gain. For a step (dx, dy) with m = max(|dx|, |dy|):
//   gain(m) = g                        for m <= 10
//   gain(m) = g × (1 + 0.04 × (m − 10)) above (acceleration)
// halved while a button is held; g is the window's pointer gain (1.6 by default). The pointer
// moves by (dx × gain, dy × gain) and stops at the screen's edges. It shows after any movement
// and fades once 4.5 s pass without one.
//
// Plain state: the world decides which events reach the phone and journals what happens.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.hpp"
#include "platform/sim/SimScenario.hpp"

namespace corvane::sim {

inline constexpr std::int64_t POINTER_FADE_NS = 4'500'000'000;

// The icons of a home screen without its own list.
std::vector<PhoneIcon> defaultPhoneIcons();

// The gain applied to a step of (dx, dy) device units.
double pointerGain(double baseGain, double dx, double dy, bool buttonHeld);

// Where an icon sits on a screen of the given size, in window points.
struct IconPlace {
  Rect square;
  const PhoneIcon* icon = nullptr;
};

// The home screen's grid: four columns of squares 0.16 × the screen's width wide, each centred
// in its quarter of the width; rows 1.5 squares apart, the first at 0.1 × the screen's height.
// Icons that would fall below the screen are left out.
std::vector<IconPlace> iconLayout(const std::vector<PhoneIcon>& icons, Size screen);

class SimPhone {
 public:
  SimPhone(std::vector<PhoneIcon> icons, double gain, Size screen);

  const std::vector<PhoneIcon>& icons() const { return icons_; }
  // The pointer in window points, kept on a screen of this size (the window may have shrunk).
  Point pointer(Size screen) const;
  bool pointerVisible(std::int64_t now) const;
  bool buttonHeld() const { return buttonHeld_; }
  // The open app; none on the home screen.
  const PhoneIcon* openApp() const { return openApp_ ? &icons_[*openApp_] : nullptr; }

  // A relative step; `dragging` counts as a held button. False when the step was empty.
  bool move(double dx, double dy, bool dragging, Size screen, std::int64_t now);
  void press(Size screen);
  // Ends a press; the icon it opened when press and release were both on it.
  const PhoneIcon* release(Size screen);
  // The mirroring app stopped forwarding: the press ends where it is, opening nothing.
  void cancelPress() {
    buttonHeld_ = false;
    pressedIcon_.reset();
  }
  void goHome() {
    openApp_.reset();
    spotlight_.reset();
  }

  // Spotlight: opened by its shortcut, takes typed text, and Return opens its top hit: the icon
  // named so (case aside), else the first whose name starts with the query. Return closes it
  // whether or not anything matched.
  void openSpotlight() { spotlight_.emplace(); }
  std::optional<std::string>& spotlight() { return spotlight_; }
  const std::optional<std::string>& spotlight() const { return spotlight_; }
  const PhoneIcon* confirmSpotlight();

 private:
  std::optional<size_t> iconAt(Point p, Size screen) const;

  std::vector<PhoneIcon> icons_;
  double gain_;
  Point pointer_;
  std::optional<std::int64_t> movedAt_{};  // ns; none: never moved
  bool buttonHeld_ = false;
  std::optional<size_t> pressedIcon_{};  // the icon under the pointer when the button went down
  std::optional<size_t> openApp_{};
  std::optional<std::string> spotlight_{};  // the query while Spotlight is open
};

}  // namespace corvane::sim
