#pragma once
// The simulated desktop's clock: virtual nanoseconds that move only when told, or the real
// monotonic clock when the scenario asks for it. What falls due as time passes is the world's
// business (SimWorld.hpp); this only keeps the time.

#include <cstdint>

#include "os/SystemClock.hpp"
#include "platform/sim/SimScenario.hpp"

namespace corvane::sim {

inline constexpr std::int64_t NS_PER_SECOND = 1000000000;

// Seconds as whole nanoseconds, so that fifteen pauses of 0.04 s add up to exactly 0.6 s. A
// pause longer than 10^9 s is a mistake; capping it keeps virtual time from overflowing.
std::int64_t toNanoseconds(double seconds);

class SimTime {
 public:
  explicit SimTime(ClockKind kind);

  bool isVirtual() const { return kind_ == ClockKind::virtualTime; }
  std::int64_t now() const;  // nanoseconds since start
  double seconds() const;    // the same, for the journal and uptime()

  // Virtual time only: moves the clock to `t` (never backwards).
  void moveTo(std::int64_t t);
  // Real time only: a real pause, cut short by interrupt().
  void sleepReal(std::int64_t ns);

  // Safe from any thread: they touch only the real clock's flag.
  void interrupt() { realClock_.interrupt(); }
  void resume() { realClock_.resume(); }
  bool interrupted() const { return realClock_.interrupted(); }

 private:
  ClockKind kind_;
  mutable SystemClock realClock_;  // reading the time changes nothing
  double realStart_ = 0;
  std::int64_t virtualNow_ = 0;
};

}  // namespace corvane::sim
