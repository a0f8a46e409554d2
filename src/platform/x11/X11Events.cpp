#include "platform/x11/X11Events.hpp"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

#include "platform/x11/X11Accessibility.hpp"
#include "text/Scalars.hpp"
#include "text/Unicode.hpp"

namespace corvane::x11 {
namespace {

// The X modifier key of each engine flag, so a modifier held by a flag is a real key press.
struct FlagKey {
  std::uint16_t macKeyCode;
  std::uint64_t flag;
};
constexpr FlagKey FLAG_KEYS[] = {
    {55, EventFlag::command}, {54, EventFlag::command}, {56, EventFlag::shift},
    {60, EventFlag::shift},   {58, EventFlag::option},  {61, EventFlag::option},
    {59, EventFlag::control}, {62, EventFlag::control}, {57, EventFlag::capsLock},
};

int clampedCoordinate(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::floor(value), -32768.0, 32767.0));
}

}  // namespace

unsigned int xButtonOf(std::uint32_t button) {
  if (button == 0) return 1;
  if (button == 1) return 3;
  if (button == 2) return 2;
  // 4 to 7 are the wheel; the side buttons come after it.
  return button > 20 ? 28 : button + 5;
}

// Seconds a lent key code keeps its character: time enough for any client to look it up.
constexpr double LEND_SECONDS = 1.0;

// Seconds between the round trips that notice a server that stopped answering while a call
// sends its events (which never wait for an answer themselves).
constexpr double ROUND_TRIP_INTERVAL = 0.25;

X11Events::~X11Events() { giveBackLentKeys(); }

void X11Events::giveBackLentKeys() {
  X11Connection::CallGuard guard(x_);
  keymap_.giveBackLentKeys();
}

void X11Events::restoreLentKeys(bool now) {
  if (keymap_.lending() && (now || clock_.uptime() - lastLend_ > LEND_SECONDS)) {
    keymap_.giveBackLentKeys();
  }
}

bool X11Events::postToPid(Pid, const Event& event) { return post(event, true); }

bool X11Events::postToSystem(const Event& event) { return post(event, false); }

bool X11Events::post(const Event& event, bool toPid) {
  X11Connection::CallGuard guard(x_);
  if (!x_.display() || !x_.hasXTest) return false;
  restoreLentKeys(false);
  ++postsMade_;
  bool ok = false;
  if (event.isKeyboard()) ok = key(event);
  else if (event.isScroll()) ok = scroll(event);
  else ok = mouse(event, toPid);
  // Asked again: the connection may have been lost by the requests above.
  if (Display* d = x_.display()) XFlush(d);
  return ok && x_.alive();
}

void X11Events::fakeKey(KeyCode code, bool down) {
  Display* d = x_.display();
  if (!d) return;
  if (down) {
    holdWithoutRepeat(code);
    heldKeys_.insert(code);
    recordHeld();
  }
  XTestFakeKeyEvent(d, code, down, CurrentTime);
  unconfirmedKeys_.insert(code);
  if (!down) {
    heldKeys_.erase(code);
    giveBackRepeat(code);
    recordHeld();
  }
}

void X11Events::recordHeld() {
  std::set<HeldEntry> held;
  for (const KeyCode code : heldKeys_) held.insert({HeldKind::key, code});
  for (const unsigned int button : heldButtons_) held.insert({HeldKind::button, button});
  for (const KeyCode code : repeatLent_) held.insert({HeldKind::repeatOff, code});
  record_.write(held);
}

void X11Events::holdWithoutRepeat(KeyCode code) {
  Display* d = x_.display();
  if (repeatLent_.contains(code)) return;
  if (!repeatBefore_) {
    XKeyboardState state{};
    XGetKeyboardControl(d, &state);
    repeatBefore_ = state;
  }
  const bool repeats = repeatBefore_->global_auto_repeat == AutoRepeatModeOn &&
                       (repeatBefore_->auto_repeats[code / 8] & (1 << (code % 8)));
  if (!repeats) return;
  XKeyboardControl off{};
  off.key = code;
  off.auto_repeat_mode = AutoRepeatModeOff;
  XChangeKeyboardControl(d, KBKey | KBAutoRepeatMode, &off);
  repeatLent_.insert(code);
}

void X11Events::giveBackRepeat(KeyCode code) {
  Display* d = x_.display();
  if (!d || !repeatLent_.erase(code)) return;
  XKeyboardControl on{};
  on.key = code;
  on.auto_repeat_mode = AutoRepeatModeOn;
  XChangeKeyboardControl(d, KBKey | KBAutoRepeatMode, &on);
}

void X11Events::fakeButton(unsigned int button, bool down) {
  Display* d = x_.display();
  if (!d) return;
  if (down) {
    heldButtons_.insert(button);
    recordHeld();
  }
  XTestFakeButtonEvent(d, button, down, CurrentTime);
  unconfirmedButtons_.insert(button);
  if (!down) {
    heldButtons_.erase(button);
    recordHeld();
  }
}

void X11Events::releaseEverything() {
  X11Connection::CallGuard guard(x_);
  if (!x_.display()) return;
  // A release that never left a lost connection's buffer counts as not sent: every key and
  // button touched since the server last confirmed our requests is released too (releasing
  // one that is up does nothing).
  heldKeys_.insert(unconfirmedKeys_.begin(), unconfirmedKeys_.end());
  heldButtons_.insert(unconfirmedButtons_.begin(), unconfirmedButtons_.end());
  strokes_.clear();  // what a stroke let go of for its level is released below all the same
  for (const KeyCode code : std::set<KeyCode>(heldKeys_)) fakeKey(code, false);
  for (const unsigned int button : std::set<unsigned int>(heldButtons_)) fakeButton(button, false);
  for (const KeyCode code : std::set<KeyCode>(repeatLent_)) giveBackRepeat(code);
  recordHeld();
  restoreLentKeys(true);
  roundTrip();
}

bool X11Events::roundTrip() {
  Display* d = x_.display();
  if (!d) return false;
  XSync(d, False);
  lastRoundTrip_ = clock_.uptime();
  if (!x_.alive()) return false;
  // The server has handled every request so far, releases included.
  postsConfirmed_ = postsMade_;
  unconfirmedKeys_.clear();
  unconfirmedButtons_.clear();
  return true;
}

void X11Events::reconnected() {
  record_.forget();
  watched_ = None;
  loss_ = TargetLoss::none;
  lastPosted_.reset();
  // The same server (it had stopped) still holds our keys and loans; a new one holds nothing,
  // and releasing there does no harm. Its repeat settings are read anew.
  releaseEverything();
  repeatBefore_.reset();
  keymap_.forget();
}

void X11Events::watchTarget(Pid, const Element& window) {
  X11Connection::CallGuard guard(x_);
  Display* d = x_.display();
  const Window previous = watched_;
  watched_ = X11Accessibility::windowOf(window).value_or(None);
  loss_ = TargetLoss::none;
  if (!d || watched_ == None) return;
  x_.clearErrors();
  if (previous != None && previous != watched_) XSelectInput(d, previous, NoEventMask);
  XSelectInput(d, watched_, StructureNotifyMask);
  XWindowAttributes root{};
  if (XGetWindowAttributes(d, x_.root(), &root)) {
    XSelectInput(d, x_.root(), root.your_event_mask | PropertyChangeMask);
  }
  if (!x_.syncOk()) {
    loss_ = x_.alive() ? TargetLoss::closed : TargetLoss::desktopLost;
    return;
  }
  // What the queue holds from before (the focusing that just ran) is history.
  readWatchEvents();
  loss_ = TargetLoss::none;
  followFocus_ = clients_.ewmh();
  if (followFocus_ && clients_.active() != watched_) loss_ = TargetLoss::focusLost;
  lastRoundTrip_ = clock_.uptime();
}

void X11Events::readWatchEvents() {
  Display* d = x_.display();
  if (!d) return;
  struct Watch {
    Window window;
    Window root;
    Atom active;
  } watch{watched_, x_.root(), x_.atom("_NET_ACTIVE_WINDOW")};
  // Only what the watch asked for; MappingNotify and the rest stay for their readers.
  const auto ours = [](Display*, XEvent* event, XPointer arg) -> Bool {
    const auto* w = reinterpret_cast<const Watch*>(arg);
    switch (event->type) {
      // The root's other changes are the client list's news (X11Clients reads them).
      case PropertyNotify:
        return event->xproperty.window == w->root && event->xproperty.atom == w->active;
      case DestroyNotify:
      case UnmapNotify:
      case ConfigureNotify:
      case MapNotify:
      case ReparentNotify:
      case GravityNotify:
      case CirculateNotify:
        return event->xany.window == w->window;
      default: return False;
    }
  };
  bool activeChanged = false;
  XEvent event;
  while (XCheckIfEvent(d, &event, ours, reinterpret_cast<XPointer>(&watch))) {
    if (loss_ != TargetLoss::none) continue;
    if (event.type == DestroyNotify && event.xdestroywindow.window == watched_) {
      loss_ = TargetLoss::closed;
    } else if (event.type == UnmapNotify && event.xunmap.window == watched_) {
      loss_ = TargetLoss::hidden;
    } else if (event.type == PropertyNotify && event.xproperty.atom == watch.active) {
      activeChanged = true;
    }
  }
  if (loss_ == TargetLoss::none && activeChanged && followFocus_ && clients_.active() != watched_) {
    loss_ = TargetLoss::focusLost;
  }
  // A destroyed window is unmapped first; one round trip tells the two apart.
  if (loss_ == TargetLoss::hidden && !x_.exists(watched_) && x_.alive()) {
    loss_ = TargetLoss::closed;
  }
}

TargetLoss X11Events::targetLoss() {
  if (watched_ == None || loss_ != TargetLoss::none) return loss_;
  X11Connection::CallGuard guard(x_);
  Display* d = x_.display();
  // A stopped server answers nothing; the call guard ends this wait within its bound.
  if (d && clock_.uptime() - lastRoundTrip_ > ROUND_TRIP_INTERVAL) roundTrip();
  readWatchEvents();
  if (!x_.alive()) loss_ = TargetLoss::desktopLost;
  return loss_;
}

bool X11Events::confirmDelivered() {
  X11Connection::CallGuard guard(x_);
  return roundTrip();
}

bool X11Events::key(const Event& event) {
  if (event.type == EventType::flagsChanged) {
    const auto keysym = keysymOfMacKey(event.keyCode);
    const auto stroke = keysym ? keymap_.strokeFor(*keysym) : std::nullopt;
    if (!stroke) return false;
    bool down = false;
    for (const FlagKey& f : FLAG_KEYS) {
      if (f.macKeyCode == event.keyCode) down = (event.flags & f.flag) != 0;
    }
    fakeKey(stroke->code, down);
    return true;
  }
  // A character no key makes arrives as text: typed whole on key down, nothing on key up.
  if (!event.text.empty()) return event.type == EventType::keyUp || typeText(event.text);
  if (event.type == EventType::keyUp) {
    const auto it = strokes_.find(event.keyCode);
    if (it != strokes_.end()) {
      release(it->second);
      strokes_.erase(it);
    }
    return true;
  }
  const auto keysym = keysymOfMacKey(event.keyCode);
  if (!keysym) return false;
  // The engine speaks of a US keyboard: without Control, Option or Command its key stands for
  // the character the US key gives (with Shift when the flags say so), typed whatever the
  // layout; with them, for the key applications read as the shortcut's letter.
  const bool shortcut = (event.flags & (EventFlag::control | EventFlag::option | EventFlag::command)) != 0;
  const auto shifted = usShifted(*keysym);
  const bool character = !shortcut && shifted;
  const KeySym wanted = character && shifted && (event.flags & EventFlag::shift) ? *shifted : *keysym;
  const auto stroke = character ? pressCharacter(wanted) : pressNamedKey(wanted);
  if (!stroke) return false;
  if (const auto old = strokes_.find(event.keyCode); old != strokes_.end()) release(old->second);
  strokes_[event.keyCode] = *stroke;
  return true;
}

bool X11Events::typeText(const std::string& text) {
  bool ok = true;
  for (const std::string& scalar : text::scalarsOf(text)) {
    const auto codePoint = text::singleScalar(scalar);
    ok = codePoint && typeCodePoint(*codePoint) && ok;
  }
  return ok;
}

bool X11Events::typeCodePoint(char32_t codePoint) {
  const auto stroke = pressCharacter(keysymOfCodePoint(codePoint));
  if (!stroke) return false;
  release(*stroke);
  return true;
}

std::optional<X11Events::Stroke> X11Events::pressCharacter(KeySym keysym) {
  X11KeyboardLayout& follower = keymap_.layout();
  const auto layout = follower.layout();
  Stroke stroke;
  if (!layout) {
    // A server without XKB: the core keymap's first two levels.
    const auto core = keymap_.strokeFor(keysym);
    if (!core) return std::nullopt;
    const auto shift = core->shifted ? keymap_.strokeFor(XK_Shift_L) : std::nullopt;
    if (shift && !heldKeys_.contains(shift->code)) {
      fakeKey(shift->code, true);
      stroke.added.push_back(shift->code);
    }
    stroke.code = core->code;
    fakeKey(stroke.code, true);
    return stroke;
  }
  const auto level = strokeFor(*layout, keysym, follower.state());
  unsigned wantedMods = level ? level->mods : 0;
  if (level) {
    stroke.code = level->code;
  } else {
    // Not in the group in use: a free key code lent the character gives it at every level.
    const auto spare = keymap_.bindSpare(keysym);
    if (!spare) return std::nullopt;
    stroke.code = *spare;
    lastLend_ = clock_.uptime();
    // The lend changed the keymap; the shift keys are where they were.
  }
  // Exactly the shifts the level needs: held ones it does not need go up for the stroke.
  unsigned heldMods = 0;
  unsigned shiftable = 0;
  for (const auto& [mod, code] : layout->levelShifts) shiftable |= mod;
  for (const KeyCode held : std::set<KeyCode>(heldKeys_)) {
    const auto key = std::find_if(layout->keys.begin(), layout->keys.end(),
                                  [&](const XkbKey& k) { return k.code == held; });
    const unsigned mods = key == layout->keys.end() ? 0 : key->modmap & shiftable;
    if (mods == 0) continue;
    if ((mods & ~wantedMods) != 0) {
      fakeKey(held, false);
      stroke.lifted.push_back(held);
    } else {
      heldMods |= mods;
    }
  }
  for (const auto& [mod, code] : layout->levelShifts) {
    if ((wantedMods & mod) && !(heldMods & mod)) {
      fakeKey(code, true);
      stroke.added.push_back(code);
      heldMods |= mod;
    }
  }
  fakeKey(stroke.code, true);
  return stroke;
}

std::optional<X11Events::Stroke> X11Events::pressNamedKey(KeySym keysym) {
  X11KeyboardLayout& follower = keymap_.layout();
  const auto layout = follower.layout();
  std::optional<KeyCode> code = layout ? shortcutKeyFor(*layout, keysym, follower.state().group) : std::nullopt;
  if (!code) {
    const auto core = keymap_.strokeFor(keysym);
    if (!core) return std::nullopt;
    code = core->code;
  }
  fakeKey(*code, true);
  return Stroke{*code, {}, {}};
}

void X11Events::release(const Stroke& stroke) {
  fakeKey(stroke.code, false);
  for (auto it = stroke.added.rbegin(); it != stroke.added.rend(); ++it) fakeKey(*it, false);
  for (const KeyCode code : stroke.lifted) fakeKey(code, true);
}

bool X11Events::moveTo(Point point) {
  Display* d = x_.display();
  if (!d) return false;
  XTestFakeMotionEvent(d, -1, clampedCoordinate(point.x), clampedCoordinate(point.y), CurrentTime);
  return true;
}

bool X11Events::mouse(const Event& event, bool toPid) {
  Display* d = x_.display();
  const bool moving = event.type == EventType::mouseMoved ||
                      event.type == EventType::leftMouseDragged ||
                      event.type == EventType::rightMouseDragged ||
                      event.type == EventType::otherMouseDragged;
  if (moving && isRelativeMove(event, lastPosted_)) {
    XTestFakeRelativeMotionEvent(d, static_cast<int>(std::clamp<std::int64_t>(*event.deltaX, -32768, 32767)),
                                 static_cast<int>(std::clamp<std::int64_t>(*event.deltaY, -32768, 32767)),
                                 CurrentTime);
    return true;
  }
  if (event.location) moveTo(*event.location);
  // The place the engine measures its next deltas from: its last absolute event to the app.
  if (event.location && toPid) lastPosted_ = event.location;
  if (moving) return event.location.has_value();
  const bool down = event.type == EventType::leftMouseDown ||
                    event.type == EventType::rightMouseDown ||
                    event.type == EventType::otherMouseDown;
  fakeButton(xButtonOf(event.button), down);
  return true;
}

void X11Events::tap(unsigned int button, int times) {
  for (int i = 0; i < times; ++i) {
    fakeButton(button, true);
    fakeButton(button, false);
  }
}

bool X11Events::scroll(const Event& event) {
  if (event.location) moveTo(*event.location);
  const WheelClicks clicks = wheel_.add(event.wheel1, event.wheel2);
  tap(clicks.vertical > 0 ? 4 : 5, std::abs(clicks.vertical));
  tap(clicks.horizontal > 0 ? 7 : 6, std::abs(clicks.horizontal));
  return true;
}

void X11Events::warpCursor(Point point) {
  X11Connection::CallGuard guard(x_);
  Display* d = x_.display();
  if (!d) return;
  XWarpPointer(d, None, x_.root(), 0, 0, 0, 0, clampedCoordinate(point.x), clampedCoordinate(point.y));
  XFlush(d);
}

}  // namespace corvane::x11
