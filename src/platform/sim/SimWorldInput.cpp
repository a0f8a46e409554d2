// What posted events do to the world: the mirroring app's activation chord, typing into an
// editor window, the cursor, and the count the timeline waits for.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sim/SimModifiers.hpp"
#include "platform/sim/SimWorld.hpp"

namespace corvane::sim {
namespace {

// What the editor types for a key code on a US keyboard: unshifted and shifted.
struct KeyCharacters {
  std::uint16_t keyCode;
  char plain;
  char shifted;
};
constexpr KeyCharacters KEY_CHARACTERS[] = {
    {0, 'a', 'A'},   {1, 's', 'S'},   {2, 'd', 'D'},   {3, 'f', 'F'},    {4, 'h', 'H'},
    {5, 'g', 'G'},   {6, 'z', 'Z'},   {7, 'x', 'X'},   {8, 'c', 'C'},    {9, 'v', 'V'},
    {11, 'b', 'B'},  {12, 'q', 'Q'},  {13, 'w', 'W'},  {14, 'e', 'E'},   {15, 'r', 'R'},
    {16, 'y', 'Y'},  {17, 't', 'T'},  {18, '1', '!'},  {19, '2', '@'},   {20, '3', '#'},
    {21, '4', '$'},  {22, '6', '^'},  {23, '5', '%'},  {24, '=', '+'},   {25, '9', '('},
    {26, '7', '&'},  {27, '-', '_'},  {28, '8', '*'},  {29, '0', ')'},   {30, ']', '}'},
    {31, 'o', 'O'},  {32, 'u', 'U'},  {33, '[', '{'},  {34, 'i', 'I'},   {35, 'p', 'P'},
    {36, '\n', '\n'}, {37, 'l', 'L'}, {38, 'j', 'J'},  {39, '\'', '"'},  {40, 'k', 'K'},
    {41, ';', ':'},  {42, '\\', '|'}, {43, ',', '<'},  {44, '/', '?'},   {45, 'n', 'N'},
    {46, 'm', 'M'},  {47, '.', '>'},  {48, '\t', '\t'}, {49, ' ', ' '},  {50, '`', '~'},
};
constexpr std::uint16_t DELETE_KEY = 51;

std::optional<char> characterFor(std::uint16_t keyCode, bool shift) {
  for (const auto& k : KEY_CHARACTERS) {
    if (k.keyCode == keyCode) return shift ? k.shifted : k.plain;
  }
  return std::nullopt;
}

void eraseLastCharacter(std::string& text) {
  if (text.empty()) return;
  size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.erase(end);
}

}  // namespace

bool SimWorld::refuses(const Event& event) const {
  const char* kind = event.isKeyboard() ? "keyboard" : event.isScroll() ? "scroll" : "mouse";
  return std::find(scenario_.refuseEvents.begin(), scenario_.refuseEvents.end(), kind) !=
         scenario_.refuseEvents.end();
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
        if (event.type == EventType::keyDown) typeInto(*a, event);
      }
    } else if (event.isMouse() && !pid && event.location && std::isfinite(event.location->x) &&
               std::isfinite(event.location->y)) {
      cursor_ = *event.location;  // hardware-level pointer events carry the cursor along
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
