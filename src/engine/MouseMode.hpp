#pragma once
// The activation chord and the mirroring app's mouse mode: which windows the chord applies to,
// reading the mode from the window's title bar (present exactly when the mode is off, as long as
// the cursor is inside the window), switching it by tapping the chord, the one window whose mode
// the server switched on (the chorded one), and the notes pointer results carry when the window
// changed size or title since it was selected.

#include <optional>
#include <string>
#include <vector>

#include "engine/EngineContext.hpp"
#include "engine/Focus.hpp"
#include "engine/KeySender.hpp"
#include "engine/WindowTable.hpp"

namespace corvane {

// How long an "on" reading must hold before it is believed, in seconds.
inline constexpr Seconds MOUSE_MODE_SETTLE{0.6};
// Tries per switch of the mode.
inline constexpr int MOUSE_MODE_ATTEMPTS = 2;

class MouseMode {
 public:
  MouseMode(const EngineContext& context, const WindowTable& windows, const Focuser& focus,
            const KeySender& keys)
      : context_(context), windows_(windows), focus_(focus), keys_(keys) {}

  // Whether the activation chord means anything for this window (a mirror window).
  bool chordApplies(const WindowEntry& entry) const;
  // On, off, or no reading (the chord does not apply, or the window did not answer); at once.
  std::optional<bool> rawMouseModeState(const WindowEntry& entry) const;
  // A reading that can be trusted: the cursor parked in the window, "on" held for `settle` s.
  std::optional<bool> mouseModeState(const WindowEntry& entry, Seconds settle) const;
  // The activation chord's canonical modifier names; ToolError for a piece that is not one.
  std::vector<std::string> chordNames() const;
  // Taps the chord until the mode reads `on`, at most `attempts` times; the reading at the end.
  std::optional<bool> setMouseMode(const WindowEntry& entry, bool on, int attempts);
  // The window becomes the chorded one, its mode switched on; the previous one is left first.
  void chordEnter(const WindowRef& entry);
  // The chorded window's mode is switched off, when it is still there, and it is forgotten.
  void chordLeave();
  const WindowRef& chorded() const { return chorded_; }
  // " NOTE: ..." sentences on size and title changes since selection; empty when none. Each
  // change is reported once: the entry is re-based on what was reported.
  std::string calibrationNotes(WindowEntry& entry) const;

 private:
  void parkCursor(const WindowEntry& entry) const;

  const EngineContext& context_;
  const WindowTable& windows_;
  const Focuser& focus_;
  const KeySender& keys_;
  WindowRef chorded_;
};

}  // namespace corvane
