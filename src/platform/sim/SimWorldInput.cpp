// What posted events do to the world: the mirroring app's activation chord, typing into an
// editor window, the cursor, and the count the timeline waits for. What reaches a mirror
// window's phone is in SimWorldPhone.cpp.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sim/SimKeyboardLayout.hpp"
#include "platform/sim/SimModifiers.hpp"
#include "platform/sim/SimWorld.hpp"

namespace corvane::sim {

bool SimWorld::refuses(const Event& event) const {
  const auto listed = [&](const char* kind) {
    return std::find(scenario_.refuseEvents.begin(), scenario_.refuseEvents.end(), kind) !=
           scenario_.refuseEvents.end();
  };
  // "text": only the keyboard events that carry text of their own, as a desktop out of spare
  // key codes refuses the characters its keymap lacks.
  if (event.isKeyboard() && !event.text.empty() && listed("text")) return true;
  return listed(event.isKeyboard() ? "keyboard" : event.isScroll() ? "scroll" : "mouse");
}

void SimWorld::deliver(std::optional<Pid> pid, const Event& event) {
  // Without the grant the system drops synthesised input: the journal shows what was sent,
  // the desktop does not change.
  if (grants_.accessibility) {
    if (event.isKeyboard()) {
      // Keys sent to the system stream go to the app in front.
      const std::optional<Pid> to = pid ? pid : front_;
      if (SimApp* a = to ? windows_.app(*to) : nullptr) {
        if (a->spec.mirror) trackChord(*a, event);
        if (event.type == EventType::keyDown) {
          typeInto(*a, event);
          phoneKeys(*a, event);
        }
      }
    } else if (event.isMouse()) {
      if (!pid && event.location && std::isfinite(event.location->x) &&
          std::isfinite(event.location->y)) {
        cursor_ = *event.location;  // hardware-level pointer events carry the cursor along
      }
      touchPhone(pid, event);
    }
  }
  ++posted_;
  for (auto& s : timeline_) {
    if (!s.fired && s.afterEvents && *s.afterEvents <= posted_) {
      s.fired = true;
      run(s.change);
    }
  }
}

void SimWorld::warpCursor(Point point) {
  write("warp", {{"x", journalNumber(point.x)}, {"y", journalNumber(point.y)}});
  if (std::isfinite(point.x) && std::isfinite(point.y)) cursor_ = point;
}

void SimWorld::trackChord(SimApp& a, const Event& event) {
  if (event.type == EventType::keyDown) {
    // Another key joined in: a shortcut, not the chord, until every modifier is up again.
    a.chordWindow.reset();
    a.chordSpoiled = a.heldFlags != 0;
    return;
  }
  if (event.type != EventType::flagsChanged) return;
  const std::uint64_t held = event.flags & allModifierFlags();
  a.heldFlags = held;
  if (held & ~chordFlags_) {
    a.chordWindow.reset();
    a.chordSpoiled = true;
    return;
  }
  const auto key = keyWindow();
  if (held == chordFlags_) {
    const SimWindow* w = key ? windows_.window(*key) : nullptr;
    if (!a.chordSpoiled && w && w->pid == a.spec.pid && w->mirror) a.chordWindow = *key;
    return;
  }
  if (held != 0) return;
  a.chordSpoiled = false;
  if (!a.chordWindow) return;
  // All released: the chord counts when its window stayed key from press to release.
  const auto armed = *std::exchange(a.chordWindow, std::nullopt);
  if (key != armed) return;
  SimWindow& w = *windows_.window(armed);
  w.mouseMode = !w.mouseMode;
  if (w.phone && !w.mouseMode) w.phone->cancelPress();
  write("mouseMode", {{"pid", JSON(w.pid)}, {"window", JSON(w.spec.title)},
                      {"on", JSON(w.mouseMode)}, {"why", JSON("chord")}});
}

void SimWorld::typeInto(SimApp& a, const Event& event) {
  if (!a.main) return;
  SimWindow& w = *windows_.window(*a.main);
  if (!w.spec.document || w.spec.minimized) return;
  if (event.flags & (EventFlag::command | EventFlag::control)) return;  // a shortcut
  std::string& text = *w.spec.document;
  if (!event.text.empty()) {
    text += event.text;
  } else if (event.keyCode == DELETE_KEY) {
    eraseLastCharacter(text);
  } else if (auto c = characterFor(event.keyCode, (event.flags & EventFlag::shift) != 0)) {
    text += *c;
  } else {
    return;
  }
  write("document", {{"pid", JSON(w.pid)}, {"window", JSON(w.spec.title)}, {"text", JSON(text)}});
}

}  // namespace corvane::sim
