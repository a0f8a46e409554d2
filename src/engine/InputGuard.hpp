#pragma once
// Keeps input from landing anywhere but the window it is meant for. Armed at the start of every
// input tool (after focusing), it asks the backend before each press, move, click or wheel
// event whether the window is still there, shown and focused; from the first "no" on it lets
// only releases through, so whatever was held comes up, and the tool stops and says how far it
// got. Pauses end early once the window is lost.
//
// Threading: the request thread only, like the rest of the engine.

#include <optional>
#include <string>

#include "engine/WindowEntry.hpp"
#include "platform/Platform.hpp"

namespace corvane {

class InputGuard {
 public:
  explicit InputGuard(Platform& platform) : platform_(platform) {}

  // Starts watching `entry`'s window; forgets an earlier loss.
  void watch(const WindowEntry& entry);
  // Whether `event` may go out now. Releases always may.
  bool allows(const Event& event);
  // A pause that ends as soon as the watched window is lost (or the clock is interrupted).
  void pause(Seconds duration);
  // The loss seen so far, asking the backend once more; none while all is well.
  TargetLoss loss();
  // At the end of a call: makes sure what was sent reached the desktop; desktopLost when it
  // does not answer, none otherwise (a window lost after the last event took nothing from it).
  TargetLoss confirm();

 private:
  Platform& platform_;
  bool armed_ = false;
  TargetLoss loss_ = TargetLoss::none;
};

// Whether an event lets go of something (a key, a modifier, a button) rather than pressing,
// moving or scrolling.
bool isRelease(const Event& event);

// The clause a tool's answer gives for a loss: "Victim closed", "Victim was hidden" ...
std::string lossClause(TargetLoss loss, const std::string& app);

}  // namespace corvane
