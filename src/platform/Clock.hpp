#pragma once
// The one clock of the program: every pause and every deadline goes through it, so that the
// simulated desktop can replace real time with virtual time.

namespace corvane {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds (time since boot, or since the simulated desktop started).
  virtual double uptime() = 0;
  // Blocks for `seconds`. Zero, negative and non-finite values return at once.
  virtual void sleep(double seconds) = 0;
};

}  // namespace corvane
