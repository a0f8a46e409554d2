#pragma once
// Real time: the monotonic clock and sleeps that resume after signals until the time is up.

#include "platform/Clock.hpp"

namespace corvane {

class PosixClock final : public Clock {
 public:
  double uptime() override;
  void sleep(double seconds) override;
};

}  // namespace corvane
