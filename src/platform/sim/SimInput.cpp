// The simulated desktop's input: posted events go to the journal and then act on the model —
// the mirroring app's activation chord, typing into an editor window, the cursor — and count
// towards the timeline.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sim/SimDesktop.hpp"
#include "platform/sim/SimModifiers.hpp"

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

bool SimDesktop::postToPid(Pid pid, const Event& event) { return post(pid, event); }

bool SimDesktop::postToSystem(const Event& event) { return post(std::nullopt, event); }

void SimDesktop::warpCursor(Point point) {
  settle();
  journal_.write(seconds(), "warp", {{"x", journalNumber(point.x)}, {"y", journalNumber(point.y)}});
  if (std::isfinite(point.x) && std::isfinite(point.y)) cursor_ = point;
}

bool SimDesktop::refused(const Event& event) const {
  const char* kind = event.isKeyboard() ? "keyboard" : event.isScroll() ? "scroll" : "mouse";
  return std::find(scenario_.refuseEvents.begin(), scenario_.refuseEvents.end(), kind) !=
         scenario_.refuseEvents.end();
}

bool SimDesktop::post(std::optional<Pid> pid, const Event& event) {
  settle();
  if (refused(event)) return false;
  JSON::Object line{{"to", pid ? JSON(*pid) : JSON("hid")},
                    {"type", JSON(static_cast<std::uint32_t>(event.type))}};
  if (event.isKeyboard()) {
    line["key"] = JSON(event.keyCode);
    line["flags"] = JSON(event.flags);
    if (!event.text.empty()) line["text"] = JSON(event.text);
  } else {
    if (event.flags) line["flags"] = JSON(event.flags);
    if (event.location) {
      line["x"] = journalNumber(event.location->x);
      line["y"] = journalNumber(event.location->y);
    }
  }
  if (event.isMouse()) {
    line["button"] = JSON(event.button);
    if (event.deltaX) line["dx"] = JSON(*event.deltaX);
    if (event.deltaY) line["dy"] = JSON(*event.deltaY);
    if (event.clickState) line["click"] = JSON(*event.clickState);
  }
  if (event.isScroll()) {
    line["wheel1"] = JSON(event.wheel1);
    line["wheel2"] = JSON(event.wheel2);
  }
  journal_.write(seconds(), "post", std::move(line));

  // Without the grant the system drops synthesised input: the journal shows what was sent,
  // the desktop does not change.
  if (grants_.accessibility) {
    if (event.isKeyboard()) {
      // Keys sent to the system stream go to the app in front.
      const std::optional<Pid> to = pid ? pid : front_;
      if (AppState* a = to ? app(*to) : nullptr) deliverKeyboard(*a, event);
    } else if (event.isMouse() && !pid && event.location && std::isfinite(event.location->x) &&
               std::isfinite(event.location->y)) {
      cursor_ = *event.location;  // hardware-level pointer events carry the cursor along
    }
  }
  afterEventPosted();
  return true;
}

void SimDesktop::deliverKeyboard(AppState& a, const Event& event) {
  if (a.spec.mirror) trackChord(a, event);
  if (event.type == EventType::keyDown) typeInto(a, event);
}

void SimDesktop::trackChord(AppState& a, const Event& event) {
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
    const WindowState* w = key ? window(*key) : nullptr;
    if (!a.chordSpoiled && w && w->pid == a.spec.pid && w->mirror) a.chordWindow = *key;
    return;
  }
  if (held != 0) return;
  a.chordSpoiled = false;
  if (!a.chordWindow) return;
  // All released: the chord counts when its window stayed key from press to release.
  const auto armed = *std::exchange(a.chordWindow, std::nullopt);
  if (key != armed) return;
  WindowState& w = windows_.at(armed);
  w.mouseMode = !w.mouseMode;
  journal_.write(seconds(), "mouseMode",
                 {{"pid", JSON(w.pid)}, {"window", JSON(w.spec.title)}, {"on", JSON(w.mouseMode)},
                  {"why", JSON("chord")}});
}

void SimDesktop::typeInto(AppState& a, const Event& event) {
  if (!a.main) return;
  WindowState& w = windows_.at(*a.main);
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
  journal_.write(seconds(), "document",
                 {{"pid", JSON(w.pid)}, {"window", JSON(w.spec.title)}, {"text", JSON(text)}});
}

void SimDesktop::afterEventPosted() {
  ++posted_;
  for (size_t i = 0; i < scenario_.timeline.size(); ++i) {
    const auto& after = scenario_.timeline[i].afterEvents;
    if (!fired_[i] && after && *after <= posted_) runTimeline(i);
  }
}

}  // namespace corvane::sim
