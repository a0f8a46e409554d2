#include <time.h>

#include "platform/SystemClock.hpp"

namespace corvane {

double SystemClock::uptime() {
  // Time since boot without the time asleep, as the system's own uptime counts it.
  timespec now{};
  clock_gettime(CLOCK_UPTIME_RAW, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace corvane
