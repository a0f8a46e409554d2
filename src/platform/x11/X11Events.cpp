#include "platform/x11/X11Events.hpp"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cmath>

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

std::int32_t clicksOf(std::int64_t& carried) {
  // Truncated toward zero, so the remainder keeps its sign and adds up with the next event.
  const std::int64_t clicks = carried / WHEEL_PIXELS;
  carried -= clicks * WHEEL_PIXELS;
  return static_cast<std::int32_t>(clicks);
}

}  // namespace

WheelClicks WheelCarry::add(std::int32_t wheel1, std::int32_t wheel2) {
  vertical_ += wheel1;
  horizontal_ += wheel2;
  return {clicksOf(vertical_), clicksOf(horizontal_)};
}

bool isRelativeMove(const Event& event, const std::optional<Point>& last) {
  if (!event.deltaX || !event.deltaY || (*event.deltaX == 0 && *event.deltaY == 0)) return false;
  if (!event.location || !last) return true;
  const Point expected{last->x + double(*event.deltaX), last->y + double(*event.deltaY)};
  return expected != *event.location;
}

unsigned int xButtonOf(std::uint32_t button) {
  if (button == 0) return 1;
  if (button == 1) return 3;
  if (button == 2) return 2;
  // 4 to 7 are the wheel; the side buttons come after it.
  return button > 20 ? 28 : button + 5;
}

// Seconds a lent key code keeps its character: time enough for any client to look it up.
constexpr double LEND_SECONDS = 1.0;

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
  bool ok = false;
  if (event.isKeyboard()) ok = key(event);
  else if (event.isScroll()) ok = scroll(event);
  else ok = mouse(event, toPid);
  XFlush(x_.display());
  return ok && x_.alive();
}

bool X11Events::key(const Event& event) {
  Display* d = x_.display();
  if (event.type == EventType::flagsChanged) {
    const auto keysym = keysymOfMacKey(event.keyCode);
    const auto stroke = keysym ? keymap_.strokeFor(*keysym) : std::nullopt;
    if (!stroke) return false;
    bool down = false;
    for (const FlagKey& f : FLAG_KEYS) {
      if (f.macKeyCode == event.keyCode) down = (event.flags & f.flag) != 0;
    }
    XTestFakeKeyEvent(d, stroke->code, down, CurrentTime);
    return true;
  }
  // A character no key makes arrives as text: typed whole on key down, nothing on key up.
  if (!event.text.empty()) return event.type == EventType::keyUp || typeText(event.text);
  const auto keysym = keysymOfMacKey(event.keyCode);
  if (!keysym) return false;
  const auto stroke = keymap_.strokeFor(*keysym);
  if (!stroke) return false;
  XTestFakeKeyEvent(d, stroke->code, event.type == EventType::keyDown, CurrentTime);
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
  Display* d = x_.display();
  const KeySym keysym = keysymOfCodePoint(codePoint);
  if (const auto stroke = keymap_.strokeFor(keysym)) {
    const auto shift = stroke->shifted ? keymap_.strokeFor(XK_Shift_L) : std::nullopt;
    if (shift) XTestFakeKeyEvent(d, shift->code, True, CurrentTime);
    XTestFakeKeyEvent(d, stroke->code, True, CurrentTime);
    XTestFakeKeyEvent(d, stroke->code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(d, shift->code, False, CurrentTime);
    return true;
  }
  // Not on the keyboard: lend a free key code the character for one press.
  const auto spare = keymap_.bindSpare(keysym);
  if (!spare) return false;
  XTestFakeKeyEvent(d, *spare, True, CurrentTime);
  XTestFakeKeyEvent(d, *spare, False, CurrentTime);
  lastLend_ = clock_.uptime();
  return true;
}

bool X11Events::moveTo(Point point) {
  XTestFakeMotionEvent(x_.display(), -1, clampedCoordinate(point.x), clampedCoordinate(point.y),
                       CurrentTime);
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
  XTestFakeButtonEvent(d, xButtonOf(event.button), down, CurrentTime);
  return true;
}

void X11Events::tap(unsigned int button, int times) {
  for (int i = 0; i < times; ++i) {
    XTestFakeButtonEvent(x_.display(), button, True, CurrentTime);
    XTestFakeButtonEvent(x_.display(), button, False, CurrentTime);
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
