#include "platform/SystemClock.hpp"

#include <ctime>

namespace corvane {

double SystemClock::uptime() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace corvane
