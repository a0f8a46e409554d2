// The mirroring app shows its title bar (a child with the role "AXToolbar") exactly when mouse
// mode is off, but only while the cursor is inside its window; so every trusted reading parks
// the cursor there first, and "on" is believed only after it held for the settle time.

#include "engine/MouseMode.hpp"

#include <cmath>
#include <cstdio>

#include "keys/Keys.hpp"
#include "base/ToolError.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

constexpr Seconds POLL_INTERVAL{0.04};
constexpr Seconds PARK_PAUSE{0.05};
constexpr Seconds TAP_HOLD{0.12};
constexpr Seconds CONFIRM_WINDOW{1.0};
constexpr Seconds CONFIRM_POLL{0.05};
constexpr double SIZE_TOLERANCE = 2;  // points

const char* label(bool on) { return on ? "ON" : "OFF"; }

std::string truncated(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", std::trunc(value));
  return text;
}

std::vector<std::string> splitAtPlus(const std::string& chord) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t plus = chord.find('+', start);
    pieces.push_back(chord.substr(start, plus - start));
    if (plus == std::string::npos) return pieces;
    start = plus + 1;
  }
}

}  // namespace

bool MouseMode::chordApplies(const WindowEntry& entry) const {
  const Settings& settings = context_.settings();
  if (settings.activateChord.empty() || settings.chordApps.empty()) return false;
  const std::string joined = text::toLower(entry.app + " " + entry.bundleId);
  for (const std::string& fragment : settings.chordApps) {
    if (joined.find(fragment) != std::string::npos) return true;
  }
  return false;
}

std::optional<bool> MouseMode::rawMouseModeState(const WindowEntry& entry) const {
  if (!chordApplies(entry)) return std::nullopt;
  Accessibility& ax = context_.platform().accessibility();
  const auto children = axAs<ElementList>(ax.attribute(entry.element, "AXChildren"));
  if (!children || children->empty()) return std::nullopt;
  for (const Element& child : *children) {
    if (axAs<std::string>(ax.attribute(child, "AXRole")) == "AXToolbar") return false;
  }
  return true;
}

void MouseMode::parkCursor(const WindowEntry& entry) const {
  try {
    context_.platform().events().warpCursor(windows_.windowFrame(entry).centre());
  } catch (const ToolError&) {
    // An unreadable frame only means the cursor stays where it is.
  }
}

std::optional<bool> MouseMode::mouseModeState(const WindowEntry& entry, Seconds settle) const {
  if (!chordApplies(entry)) return std::nullopt;
  parkCursor(entry);
  const double deadline = context_.platform().clock().uptime() + settle.count();
  if (context_.pollUntil(deadline, POLL_INTERVAL, [&] { return rawMouseModeState(entry) == false; }))
    return false;
  return rawMouseModeState(entry);
}

std::vector<std::string> MouseMode::chordNames() const {
  const std::string& chord = context_.settings().activateChord;
  if (chord.empty()) return {};
  return normModifiers(splitAtPlus(chord));
}

std::optional<bool> MouseMode::setMouseMode(const WindowEntry& entry, bool on, int attempts) {
  // Nothing is read or tapped for a window the chord does not apply to, so it is not focused
  // again either: the call that got here through target() focused it a moment ago.
  if (!chordApplies(entry)) return std::nullopt;
  focus_.focus(entry);
  const auto first = mouseModeState(entry, MOUSE_MODE_SETTLE);
  if (!first || *first == on) return first;
  Clock& clock = context_.platform().clock();
  for (int attempt = 0; attempt < attempts; ++attempt) {
    focus_.focus(entry);
    parkCursor(entry);
    context_.pause(PARK_PAUSE);
    try {
      keys_.tapModifiers(entry.pid, chordNames(), TAP_HOLD);
    } catch (const ToolError& e) {
      context_.log("activation chord '" + context_.settings().activateChord +
                   "' unusable: " + e.message());
      return mouseModeState(entry, MOUSE_MODE_SETTLE);
    } catch (const std::exception&) {
      return mouseModeState(entry, MOUSE_MODE_SETTLE);
    }
    const double deadline = clock.uptime() + CONFIRM_WINDOW.count();
    if (context_.pollUntil(deadline, CONFIRM_POLL,
                           [&] { return mouseModeState(entry, MOUSE_MODE_SETTLE) == on; })) {
      context_.log(std::string("mouse mode ") + label(on) + " on " + entry.app);
      return on;
    }
    context_.log(std::string("mouse mode did not reach ") + label(on) + " on " + entry.app +
                 "; retrying");
  }
  return mouseModeState(entry, MOUSE_MODE_SETTLE);
}

void MouseMode::chordEnter(const WindowRef& entry) {
  if (chorded_ == entry) return;
  if (!chordApplies(*entry)) return;  // the chorded window, if any, stays chorded
  chordLeave();
  const auto result = setMouseMode(*entry, true, MOUSE_MODE_ATTEMPTS);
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
    setMouseMode(*window, false, MOUSE_MODE_ATTEMPTS);
  } else {
    context_.log("chorded window is gone; nothing to restore");
  }
}

std::string MouseMode::calibrationNotes(WindowEntry& entry) const {
  Rect frame;
  try {
    frame = windows_.windowFrame(entry);
  } catch (const ToolError&) {
    return "";
  }
  std::string notes;
  if (entry.frameAtSelect &&
      (std::abs(frame.width - entry.frameAtSelect->width) > SIZE_TOLERANCE ||
       std::abs(frame.height - entry.frameAtSelect->height) > SIZE_TOLERANCE)) {
    notes += " NOTE: the window is now " + truncated(frame.width) + "x" + truncated(frame.height) +
             " and was " + truncated(entry.frameAtSelect->width) + "x" +
             truncated(entry.frameAtSelect->height) +
             " when it was selected. Pointer gain is a property of the window size, so measure it "
             "again before aiming.";
    entry.frameAtSelect = frame;
  }
  const auto title = axAs<std::string>(
      context_.platform().accessibility().attribute(entry.element, "AXTitle"));
  const std::string current(text::trimBlanks(title.value_or("")));
  const std::string stored(text::trimBlanks(entry.titleAtSelect.value_or("")));
  if (!current.empty() && !stored.empty() && current != stored) {
    notes += " NOTE: this window now reports '" + current + "' and reported '" + stored +
             "' when it was selected. If that is a different mirrored device, its pointer may "
             "look different and its gain will differ - measure both again.";
  }
  if (!current.empty()) {
    entry.titleAtSelect = current;
    entry.title = current;
  }
  return notes;
}

}  // namespace corvane
