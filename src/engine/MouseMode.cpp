// The activation chord and the mirroring app's mouse mode, as the engine's selection sees them.
//
// For now the chord applies to no window: readings give no value, nothing is tapped, and no
// window ever becomes the chorded one. chordApplies, mouseModeState and setMouseMode are the
// pieces the pointer work replaces; chordEnter and chordLeave already keep the bookkeeping.

#include "engine/Engine.hpp"

namespace corvane {

bool Engine::chordApplies(const WindowEntry&) { return false; }

std::optional<bool> Engine::mouseModeState(const WindowEntry& entry, double /*settle*/) {
  if (!chordApplies(entry)) return std::nullopt;
  return std::nullopt;
}

std::optional<bool> Engine::setMouseMode(const WindowEntry& entry, bool /*on*/, int /*attempts*/) {
  if (!chordApplies(entry)) return std::nullopt;
  return std::nullopt;
}

void Engine::chordEnter(const WindowRef& entry) {
  if (chorded_ == entry) return;
  if (!chordApplies(*entry)) return;  // the chorded window, if any, stays chorded
  chordLeave();
  const auto result = setMouseMode(*entry, true, 2);
  if (result == false) {
    log("could not enter mouse mode on " + entry->app);
    return;
  }
  chorded_ = entry;
}

void Engine::chordLeave() {
  if (!chorded_) return;
  const WindowRef window = std::exchange(chorded_, nullptr);
  if (alive(*window)) {
    setMouseMode(*window, false, 2);
  } else {
    log("chorded window is gone; nothing to restore");
  }
}

}  // namespace corvane
