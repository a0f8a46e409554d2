#include "os/SystemClock.hpp"

#include <time.h>

#include <chrono>
#include <cmath>

namespace corvane {

double SystemClock::uptime() {
  // Time since boot. A Mac's raw uptime clock leaves out the time asleep, as the system's own
  // uptime does; Linux's monotonic clock does the same.
#ifdef __APPLE__
  constexpr clockid_t UPTIME_CLOCK = CLOCK_UPTIME_RAW;
#else
  constexpr clockid_t UPTIME_CLOCK = CLOCK_MONOTONIC;
#endif
  timespec now{};
  clock_gettime(UPTIME_CLOCK, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void SystemClock::sleep(Seconds duration) {
  const double seconds = duration.count();
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  // An absolute deadline on the steady clock: wake-ups that come early (signals, spurious ones)
  // do not stretch the pause.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            duration);
  std::unique_lock<std::mutex> held(mutex_);
  wake_.wait_until(held, deadline, [this] { return interrupted_.load(); });
}

void SystemClock::interrupt() {
  {
    // Set under the mutex, so a sleeper between its check and its wait cannot miss it.
    std::lock_guard<std::mutex> held(mutex_);
    interrupted_.store(true);
  }
  wake_.notify_all();
}

}  // namespace corvane
