#pragma once
// The activation chord and the mirroring app's mouse mode, as the engine's selection sees them:
// which window has the chord on (the chorded one), and switching its mode on entering and off
// on leaving.

#include <optional>

#include "engine/EngineContext.hpp"
#include "engine/WindowTable.hpp"

namespace corvane {

class MouseMode {
 public:
  MouseMode(const EngineContext& context, const WindowTable& windows)
      : context_(context), windows_(windows) {}

  bool chordApplies(const WindowEntry& entry) const;
  // On, off, or no reading (the chord does not apply to the window).
  std::optional<bool> mouseModeState(const WindowEntry& entry, double settle) const;
  std::optional<bool> setMouseMode(const WindowEntry& entry, bool on, int attempts);
  // The window becomes the chorded one, its mode switched on; the previous one is left first.
  void chordEnter(const WindowRef& entry);
  // The chorded window's mode is switched off, when it is still there.
  void chordLeave();
  const WindowRef& chorded() const { return chorded_; }

 private:
  const EngineContext& context_;
  const WindowTable& windows_;
  WindowRef chorded_;
};

}  // namespace corvane
