#pragma once
// Input through the XTEST extension. X cannot deliver an event to one process: every event goes
// where the server sends real input (the focused window, the window under the pointer), so
// posting to a pid posts to the server after the engine has focused that pid's window.

#include <cstdint>
#include <set>

#include "platform/Clock.hpp"
#include "platform/Events.hpp"
#include "platform/x11/X11Keymap.hpp"

namespace corvane::x11 {

// Wheel buttons from pixel deltas: one click per WHEEL_PIXELS, the remainder carried to the
// next event of the same axis.
inline constexpr std::int32_t WHEEL_PIXELS = 10;

struct WheelClicks {
  std::int32_t vertical = 0;    // positive: up (button 4), negative: down (button 5)
  std::int32_t horizontal = 0;  // positive: right (button 7), negative: left (button 6)
};

class WheelCarry {
 public:
  WheelClicks add(std::int32_t wheel1, std::int32_t wheel2);

 private:
  std::int64_t vertical_ = 0;
  std::int64_t horizontal_ = 0;
};

// Whether a pointer move is relative: it carries deltas that do not lead from the last place
// posted to the app (or there was none) to its location. The engine's absolute moves carry the
// distance from its last one; its relative moves (a mirrored phone's pointer reads only deltas)
// keep the location on the window's centre.
bool isRelativeMove(const Event& event, const std::optional<Point>& last);

// The X button of an engine button number: 0 left, 1 right, 2 middle, then back and forward.
unsigned int xButtonOf(std::uint32_t button);

class X11Events final : public Events {
 public:
  X11Events(X11Connection& x, Clock& clock) : x_(x), clock_(clock), keymap_(x) {}
  ~X11Events() override;
  X11Events(const X11Events&) = delete;
  X11Events& operator=(const X11Events&) = delete;

  bool postToPid(Pid pid, const Event& event) override;
  bool postToSystem(const Event& event) override;
  void warpCursor(Point point) override;

  // Gives every lent key code back now; for every ending of the server (also run by the
  // destructor). Lent codes are otherwise given back at the first post after LEND_SECONDS idle.
  void giveBackLentKeys();

 private:
  bool post(const Event& event, bool toPid);
  bool key(const Event& event);
  bool typeText(const std::string& text);
  bool typeCodePoint(char32_t codePoint);
  bool mouse(const Event& event, bool toPid);
  bool scroll(const Event& event);
  bool moveTo(Point point);
  void tap(unsigned int button, int times);

  void restoreLentKeys(bool now);

  X11Connection& x_;
  Clock& clock_;
  X11Keymap keymap_;
  double lastLend_ = 0;
  WheelCarry wheel_;
  std::optional<Point> lastPosted_;
};

}  // namespace corvane::x11
