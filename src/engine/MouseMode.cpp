// For now the chord applies to no window: readings give no value, nothing is tapped, and no
// window ever becomes the chorded one. chordApplies, mouseModeState and setMouseMode are the
// pieces the pointer work replaces; chordEnter and chordLeave already keep the bookkeeping.

#include "engine/MouseMode.hpp"

namespace corvane {

bool MouseMode::chordApplies(const WindowEntry&) const { return false; }

std::optional<bool> MouseMode::mouseModeState(const WindowEntry& entry, double /*settle*/) const {
  if (!chordApplies(entry)) return std::nullopt;
  return std::nullopt;
}

std::optional<bool> MouseMode::setMouseMode(const WindowEntry& entry, bool /*on*/, int /*attempts*/) {
  if (!chordApplies(entry)) return std::nullopt;
  return std::nullopt;
}

void MouseMode::chordEnter(const WindowRef& entry) {
  if (chorded_ == entry) return;
  if (!chordApplies(*entry)) return;  // the chorded window, if any, stays chorded
  chordLeave();
  const auto result = setMouseMode(*entry, true, 2);
  if (result == false) {
    context_.log("could not enter mouse mode on " + entry->app);
    return;
  }
  chorded_ = entry;
}

void MouseMode::chordLeave() {
  if (!chorded_) return;
  const WindowRef window = std::exchange(chorded_, nullptr);
  if (windows_.alive(*window)) {
    setMouseMode(*window, false, 2);
  } else {
    context_.log("chorded window is gone; nothing to restore");
  }
}

}  // namespace corvane
