#include "engine/InputGuard.hpp"

#include <algorithm>
#include <cmath>

#include "keys/KeyTables.hpp"

namespace corvane {
namespace {

// How often a long pause looks at the window again: short enough that a hold stops promptly,
// long enough to cost nothing.
constexpr Seconds WATCH_SLICE{0.05};

}  // namespace

bool isRelease(const Event& event) {
  switch (event.type) {
    case EventType::keyUp:
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp:
      return true;
    case EventType::flagsChanged: {
      // A modifier event carries the flags held after it: its own flag gone means it came up.
      const auto it = std::find_if(MODIFIERS.begin(), MODIFIERS.end(),
                                   [&](const Modifier& m) { return m.keycode == event.keyCode; });
      return it == MODIFIERS.end() ? event.flags == 0 : (event.flags & it->mask) == 0;
    }
    default:
      return false;
  }
}

void InputGuard::watch(const WindowEntry& entry) {
  platform_.events().watchTarget(entry.pid, entry.element);
  armed_ = true;
  loss_ = TargetLoss::none;
}

TargetLoss InputGuard::loss() {
  if (armed_ && loss_ == TargetLoss::none) loss_ = platform_.events().targetLoss();
  return loss_;
}

bool InputGuard::allows(const Event& event) {
  return isRelease(event) || loss() == TargetLoss::none;
}

void InputGuard::pause(Seconds duration) {
  const double seconds = duration.count();
  if (!(seconds > 0) || loss() != TargetLoss::none) return;
  Clock& clock = platform_.clock();
  if (!armed_ || !std::isfinite(seconds) || clock.virtualTime()) {
    clock.sleep(duration);
    return;
  }
  const double end = clock.uptime() + seconds;
  for (double left = seconds; left > 1e-6 && !clock.interrupted(); left = end - clock.uptime()) {
    if (loss() != TargetLoss::none) return;
    clock.sleep(std::min(Seconds{left}, WATCH_SLICE));
  }
}

TargetLoss InputGuard::confirm() {
  if (!armed_) return TargetLoss::none;
  if (loss_ != TargetLoss::desktopLost && !platform_.events().confirmDelivered()) {
    loss_ = TargetLoss::desktopLost;
  }
  // A window that closed or lost the focus only now did so after the last event (a chord that
  // closes its own window does that), which took nothing from the call.
  return loss_ == TargetLoss::desktopLost ? loss_ : TargetLoss::none;
}

std::string lossClause(TargetLoss loss, const std::string& app) {
  switch (loss) {
    case TargetLoss::none: return "";
    case TargetLoss::closed: return app + " closed";
    case TargetLoss::hidden: return app + " was hidden";
    case TargetLoss::focusLost: return "another window took the focus from " + app;
    case TargetLoss::desktopLost: return "the desktop stopped answering";
  }
  return "";
}

}  // namespace corvane
