#include "platform/sim/SimTime.hpp"

#include <algorithm>
#include <cmath>

namespace corvane::sim {
namespace {

constexpr double LONGEST_SLEEP = 1e9;

}  // namespace

std::int64_t toNanoseconds(double seconds) {
  return std::llround(std::min(seconds, LONGEST_SLEEP) * NS_PER_SECOND);
}

SimTime::SimTime(ClockKind kind) : kind_(kind) { realStart_ = realClock_.uptime(); }

std::int64_t SimTime::now() const {
  if (isVirtual()) return virtualNow_;
  return std::llround((realClock_.uptime() - realStart_) * NS_PER_SECOND);
}

double SimTime::seconds() const { return static_cast<double>(now()) / NS_PER_SECOND; }

void SimTime::moveTo(std::int64_t t) { virtualNow_ = std::max(virtualNow_, t); }

void SimTime::sleepReal(std::int64_t ns) {
  realClock_.sleep(Seconds{static_cast<double>(ns) / NS_PER_SECOND});
}

}  // namespace corvane::sim
