#include "platform/wayland/WaylandEvents.hpp"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <cmath>

#include "base/Log.hpp"

#include "platform/keysyms/MacKeysyms.hpp"
#include "platform/wayland/WaylandAccessibility.hpp"
#include "text/Scalars.hpp"
#include "text/Unicode.hpp"

namespace corvane::wayland {
namespace {

// The engine flag each modifier key's Mac code stands for.
struct FlagKey {
  std::uint16_t macKeyCode;
  std::uint64_t flag;
};
constexpr FlagKey FLAG_KEYS[] = {
    {55, EventFlag::command}, {54, EventFlag::command}, {56, EventFlag::shift},
    {60, EventFlag::shift},   {58, EventFlag::option},  {61, EventFlag::option},
    {59, EventFlag::control}, {62, EventFlag::control}, {57, EventFlag::capsLock},
};

// Seconds between the round trips that notice a compositor that stopped answering while a call
// sends its events (which never wait for an answer themselves).
constexpr double ROUND_TRIP_INTERVAL = 0.25;
constexpr double RELEASE_SETTLE_SECONDS = 0.3;

bool isMove(EventType type) {
  return type == EventType::mouseMoved || type == EventType::leftMouseDragged ||
         type == EventType::rightMouseDragged || type == EventType::otherMouseDragged;
}

bool isButtonDown(EventType type) {
  return type == EventType::leftMouseDown || type == EventType::rightMouseDown ||
         type == EventType::otherMouseDown;
}

}  // namespace

WaylandEvents::WaylandEvents(WaylandDesktop& desktop, Clock& clock)
    : desktop_(desktop), clock_(clock), record_(desktop.runtimeDir(), desktop.displayName()) {
  const WaylandHeldRecord::Abandoned abandoned = record_.takeAbandoned();
  if (abandoned.buttons.empty() || !releaseButtons(abandoned.buttons)) return;
  std::string pids;
  for (const unsigned long pid : abandoned.pids) pids += (pids.empty() ? "" : ", ") + std::to_string(pid);
  const std::size_t n = abandoned.buttons.size();
  log("released " + std::to_string(n) + (n == 1 ? " button" : " buttons") +
      " left held by an earlier run that ended without letting go (pid " + pids + ")");
}

bool WaylandEvents::releaseButtons(const std::set<std::uint32_t>& buttons) {
  WaylandSession* session = desktop_.session();
  if (!session || !desktop_.alive()) return false;
  // A seat whose last pointer went with the dead run has just got one again in ours, and its
  // clients take a new wl_pointer only when they hear of it: a release sent at once reaches
  // sway (which lets go of its grab) but not the window it was pressed in. Give them a moment.
  if (!roundTrip()) return false;
  clock_.sleep(Seconds{RELEASE_SETTLE_SECONDS});
  for (const std::uint32_t code : buttons) session->pointer().releaseLeftOver(code);
  return roundTrip();
}

bool WaylandEvents::postToPid(Pid, const Event& event) { return post(event, true); }

bool WaylandEvents::postToSystem(const Event& event) { return post(event, false); }

bool WaylandEvents::post(const Event& event, bool toPid) {
  WaylandSession* session = desktop_.session();
  if (!session || !desktop_.alive()) return false;
  bool ok = false;
  if (event.isKeyboard()) ok = key(*session, event);
  else if (event.isScroll()) ok = scroll(*session, event);
  else ok = mouse(*session, event, toPid);
  return session->connection().flush() && ok;
}

bool WaylandEvents::key(WaylandSession& session, const Event& event) {
  WaylandKeyboard& keyboard = session.keyboard();
  if (event.type == EventType::flagsChanged) {
    const auto keysym = keysymOfMacKey(event.keyCode);
    const auto stroke = keysym ? keyboard.strokeFor(*keysym, false) : std::nullopt;
    if (!stroke) return false;
    bool down = false;
    for (const FlagKey& f : FLAG_KEYS) {
      if (f.macKeyCode == event.keyCode) down = (event.flags & f.flag) != 0;
    }
    keyboard.key(*keysym, *stroke, down);
    return true;
  }
  // A character no key makes arrives as text: typed whole on key down, nothing on key up.
  if (!event.text.empty()) return event.type == EventType::keyUp || typeText(session, event.text);
  const auto keysym = keysymOfMacKey(event.keyCode);
  const auto stroke = keysym ? keyboard.strokeFor(*keysym, false) : std::nullopt;
  if (!stroke) return false;
  keyboard.key(*keysym, *stroke, event.type == EventType::keyDown);
  return true;
}

bool WaylandEvents::typeText(WaylandSession& session, const std::string& text) {
  bool ok = true;
  for (const std::string& scalar : text::scalarsOf(text)) {
    const auto codePoint = text::singleScalar(scalar);
    ok = codePoint && typeCodePoint(session, *codePoint) && ok;
  }
  return ok;
}

bool WaylandEvents::typeCodePoint(WaylandSession& session, char32_t codePoint) {
  WaylandKeyboard& keyboard = session.keyboard();
  const std::uint32_t keysym = keysymOfCodePoint(codePoint);
  // A character the keymap lacks gets a key of its own, uploaded before it is pressed.
  const auto stroke = keyboard.strokeFor(keysym, true);
  if (!stroke) return false;
  const auto shift = stroke->shifted ? keyboard.strokeFor(XKB_KEY_Shift_L, false) : std::nullopt;
  if (shift) keyboard.key(XKB_KEY_Shift_L, *shift, true);
  keyboard.key(keysym, *stroke, true);
  keyboard.key(keysym, *stroke, false);
  if (shift) keyboard.key(XKB_KEY_Shift_L, *shift, false);
  return true;
}

void WaylandEvents::moveTo(WaylandSession& session, Point point) {
  session.pointer().moveTo(point, session.outputs().layout());
}

bool WaylandEvents::mouse(WaylandSession& session, const Event& event, bool toPid) {
  const bool moving = isMove(event.type);
  if (moving && isRelativeMove(event, lastPosted_)) {
    session.pointer().moveBy(double(*event.deltaX), double(*event.deltaY));
    return true;
  }
  if (event.location) moveTo(session, *event.location);
  // The place the engine measures its next deltas from: its last absolute event to the app.
  if (event.location && toPid) lastPosted_ = event.location;
  if (moving) return event.location.has_value();
  const std::uint32_t code = linuxButtonOf(event.button);
  const bool down = isButtonDown(event.type);
  std::set<std::uint32_t> held = session.pointer().held();
  // On the record before the press, off it after the release.
  if (down) {
    held.insert(code);
    record_.write(held);
  }
  session.pointer().button(code, down);
  if (!down) record_.write(session.pointer().held());
  return true;
}

bool WaylandEvents::scroll(WaylandSession& session, const Event& event) {
  if (event.location) moveTo(session, *event.location);
  const WheelClicks clicks = wheel_.add(event.wheel1, event.wheel2);
  session.pointer().scroll(clicks.vertical, clicks.horizontal);
  return true;
}

void WaylandEvents::warpCursor(Point point) {
  // Wayland lets no client place the cursor without moving it: the move is a pointer event.
  WaylandSession* session = desktop_.session();
  if (!session || !desktop_.alive()) return;
  moveTo(*session, point);
  session->connection().flush();
}

bool WaylandEvents::roundTrip() {
  WaylandSession* session = desktop_.session();
  lastRoundTrip_ = clock_.uptime();
  return session && session->connection().roundTrip();
}

void WaylandEvents::watchTarget(Pid, const Element& window) {
  watched_ = WaylandAccessibility::toplevelOf(window);
  loss_ = TargetLoss::none;
  if (!watched_) return;
  // What the compositor has said so far, the focusing that just ran included.
  if (!roundTrip()) {
    loss_ = TargetLoss::desktopLost;
    return;
  }
  judgeWatched();
}

void WaylandEvents::judgeWatched() {
  if (watched_->closed) loss_ = TargetLoss::closed;
  else if (watched_->state.minimized) loss_ = TargetLoss::hidden;
  else if (!watched_->state.activated) loss_ = TargetLoss::focusLost;
}

TargetLoss WaylandEvents::targetLoss() {
  if (!watched_ || loss_ != TargetLoss::none) return loss_;
  WaylandSession* session = desktop_.session();
  // A stopped compositor answers nothing; the round trip ends within the call bound.
  const bool answering =
      session && (clock_.uptime() - lastRoundTrip_ > ROUND_TRIP_INTERVAL ? roundTrip()
                                                                          : session->connection().pump());
  if (!answering || !desktop_.alive()) {
    loss_ = TargetLoss::desktopLost;
    return loss_;
  }
  judgeWatched();
  return loss_;
}

bool WaylandEvents::confirmDelivered() { return roundTrip(); }

void WaylandEvents::releaseEverything() {
  WaylandSession* session = desktop_.session();
  if (!session) return;
  const bool holding = session->keyboard().holding() || !session->pointer().held().empty();
  // A compositor that only stopped answering keeps what we hold: worth one more bounded wait
  // for it. One that is gone let go of our devices with their keys.
  if (!desktop_.alive() && !(holding && session->connection().recover())) return;
  session->keyboard().releaseAll();
  session->pointer().releaseAll();
  if (roundTrip()) record_.write({});
}

void WaylandEvents::reconnected() {
  watched_.reset();
  loss_ = TargetLoss::none;
  lastPosted_.reset();
  wheel_ = WheelCarry();
  // A compositor that answered too late for the old session may still hold what its pointer
  // pressed; the old session let go of the rest itself.
  const std::set<std::uint32_t> unreleased = desktop_.takeUnreleasedButtons();
  if (unreleased.empty() || releaseButtons(unreleased)) record_.write({});
}

}  // namespace corvane::wayland
