#pragma once
// What every part of the window engine shares: the platform, the settings, the log, and the few
// reads and waits they all make. Owned by the Engine; the parts hold a reference to it.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/InputGuard.hpp"
#include "keys/Config.hpp"
#include "platform/Platform.hpp"

namespace corvane {

using EngineLogSink = std::function<void(std::string_view)>;

class EngineContext {
 public:
  EngineContext(Platform& platform, Settings settings, EngineLogSink log)
      : platform_(platform), settings_(std::move(settings)), log_(std::move(log)),
        guard_(platform) {}

  Platform& platform() const { return platform_; }
  const Settings& settings() const { return settings_; }
  void log(std::string_view line) const { log_(line); }

  // A pause through the platform's clock; none unless `seconds` is greater than zero. It ends
  // early once the window input is meant for is lost (InputGuard.hpp).
  void pause(Seconds duration) const { guard_.pause(duration); }
  // The app's element with the engine's one-second messaging time-out.
  Element appElement(Pid pid) const;
  // A boolean attribute; false when it cannot be read or is not a boolean.
  bool axBool(const Element& element, std::string_view attribute) const;
  // Posts to the app's process. An event the backend cannot create is skipped and the
  // sequence goes on; false tells the caller nothing went out. Once the watched window is lost
  // only releases go out.
  bool post(Pid pid, const Event& event) const;
  // How many events the backend could not create so far (the guard's holds not counted): a call
  // compares it before and after a unit to tell that the unit did not go out whole.
  std::uint64_t refusedPosts() const { return refused_; }
  // The same through the system's event stream.
  bool postToSystem(const Event& event) const;
  // True once the shutdown has begun: pauses no longer wait.
  bool shuttingDown() const { return platform_.clock().interrupted(); }
  // Asks `done` every `interval` of the platform's clock while its uptime is before
  // `deadline`; true as soon as `done` says so. An interrupted clock ends the wait (a shutdown
  // never waits, and polling on would only spin until the deadline), so does the deadline: false.
  bool pollUntil(double deadline, Seconds interval, const std::function<bool()>& done) const;
  // The guard on where input lands; mutable state behind the parts' shared const reference.
  InputGuard& guard() const { return guard_; }
  // Whether a call that sends a run of events should stop before the next one: the shutdown
  // began or the window was lost.
  bool inputStopped() const { return shuttingDown() || guard_.loss() != TargetLoss::none; }

 private:
  Platform& platform_;
  Settings settings_;
  EngineLogSink log_;
  mutable InputGuard guard_;
  mutable std::uint64_t refused_ = 0;
};

}  // namespace corvane
