#pragma once
// Real time: the monotonic clock, and sleeps that last their whole time unless interrupted.
// One implementation (SystemClock.cpp) for every system and every desktop backend on it; only
// the clock it reads differs between Linux and macOS.

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "os/Clock.hpp"

namespace corvane {

class SystemClock final : public Clock {
 public:
  double uptime() override;
  void sleep(Seconds duration) override;
  void interrupt() override;
  void resume() override { interrupted_.store(false); }
  bool interrupted() const override { return interrupted_.load(); }

 private:
  std::atomic<bool> interrupted_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

}  // namespace corvane
