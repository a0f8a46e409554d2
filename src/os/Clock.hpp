#pragma once
// The one clock of the program: every pause and every deadline goes through it, so that the
// simulated desktop can replace real time with virtual time.

#include "base/Seconds.hpp"

namespace corvane {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds (time since boot, or since the simulated desktop started).
  virtual double uptime() = 0;
  // Blocks for `duration`, or until interrupt(). Zero, negative and non-finite values return at
  // once, and so does every sleep while the clock is interrupted.
  virtual void sleep(Seconds duration) = 0;
  // Ends the sleep under way and every later one until resume(): the shutdown calls it so that
  // a running tool call stops pausing, and resumes once that call is over, for the pauses of its
  // own clean-up. Safe to call from any thread.
  virtual void interrupt() = 0;
  virtual void resume() = 0;
  virtual bool interrupted() const = 0;
  // Whether time passes only in sleeps (the simulated desktop's virtual clock), so that a pause
  // cannot be overtaken by anything and need not be watched while it runs.
  virtual bool virtualTime() const { return false; }
};

}  // namespace corvane
