#pragma once
// Synthesised input: keyboard, mouse and scroll events posted to one process or to the system's
// event stream, and cursor warps.
//
// An event is a plain value. Event types, key codes and modifier flags use the Mac's numbers,
// which the key vocabulary and the engine speak; other backends translate them. Posting says
// nothing about delivery: it returns false only when the event could not be created, and the
// caller then moves on.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Accessibility.hpp"
#include "platform/Geometry.hpp"
#include "os/Pid.hpp"

namespace corvane {

enum class EventType : std::uint32_t {
  leftMouseDown = 1,
  leftMouseUp = 2,
  rightMouseDown = 3,
  rightMouseUp = 4,
  mouseMoved = 5,
  leftMouseDragged = 6,
  rightMouseDragged = 7,
  keyDown = 10,
  keyUp = 11,
  flagsChanged = 12,
  scrollWheel = 22,
  otherMouseDown = 25,
  otherMouseUp = 26,
  otherMouseDragged = 27,
};

// Modifier flags of an event (the OR of the held modifiers' masks).
namespace EventFlag {
inline constexpr std::uint64_t capsLock = 0x10000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t fn = 0x800000;
}  // namespace EventFlag

struct Event {
  EventType type = EventType::mouseMoved;
  std::uint16_t keyCode = 0;        // keyboard events
  std::uint64_t flags = 0;
  std::string text{};                 // keyboard events: text the app inserts (UTF-8); empty: none
  std::optional<Point> location{};    // mouse events always; scroll events when set
  std::optional<std::int64_t> deltaX{};      // mouse events: movement fields, when set
  std::optional<std::int64_t> deltaY{};
  std::optional<std::int64_t> clickState{};  // mouse events: click number, when set
  std::uint32_t button = 0;         // mouse events: 0 left, 1 right, 2 and up other
  std::int32_t wheel1 = 0;          // scroll events, pixels: vertical (positive is up)
  std::int32_t wheel2 = 0;          //   horizontal (positive is right)

  static Event keyDown(std::uint16_t keyCode, std::uint64_t flags = 0) {
    return keyboard(EventType::keyDown, keyCode, flags);
  }
  static Event keyUp(std::uint16_t keyCode, std::uint64_t flags = 0) {
    return keyboard(EventType::keyUp, keyCode, flags);
  }
  // A modifier key going down or up; `flags` are the modifiers held after the change.
  static Event flagsChanged(std::uint16_t keyCode, std::uint64_t flags) {
    return keyboard(EventType::flagsChanged, keyCode, flags);
  }
  static Event mouse(EventType type, Point location, std::uint32_t button) {
    Event e;
    e.type = type;
    e.location = location;
    e.button = button;
    return e;
  }
  static Event scroll(std::int32_t wheel1, std::int32_t wheel2) {
    Event e;
    e.type = EventType::scrollWheel;
    e.wheel1 = wheel1;
    e.wheel2 = wheel2;
    return e;
  }

  bool isKeyboard() const {
    return type == EventType::keyDown || type == EventType::keyUp || type == EventType::flagsChanged;
  }
  bool isScroll() const { return type == EventType::scrollWheel; }
  bool isMouse() const { return !isKeyboard() && !isScroll(); }

 private:
  static Event keyboard(EventType type, std::uint16_t keyCode, std::uint64_t flags) {
    Event e;
    e.type = type;
    e.keyCode = keyCode;
    e.flags = flags;
    return e;
  }
};

// Why input meant for one window has to stop.
enum class TargetLoss {
  none,
  closed,       // the window was destroyed, or its app quit
  hidden,       // unmapped or minimised
  focusLost,    // another window took the focus
  desktopLost,  // the display server went away or stopped answering
};

class Events {
 public:
  virtual ~Events() = default;
  // Delivered to that process only, whatever is in front; the real cursor does not move.
  virtual bool postToPid(Pid pid, const Event& event) = 0;
  // Delivered through the system's event stream at the hardware level, where the real cursor is.
  virtual bool postToSystem(const Event& event) = 0;
  // Moves the real cursor without producing an event.
  virtual void warpCursor(Point point) = 0;

  // Watching the window that input is meant for. watchTarget() starts over with `window`;
  // targetLoss() then says whether it has closed, been hidden or lost the focus since, judged
  // from what the desktop has already reported (no round trip per event; a backend may make one
  // now and then to notice a server that stopped answering). Backends that deliver to a process
  // whatever has the focus report only what they can see; the default watches nothing.
  virtual void watchTarget(Pid, const Element&) {}
  virtual TargetLoss targetLoss() { return TargetLoss::none; }
  // Makes sure the events posted so far have reached the desktop, waiting at most the call
  // bound; false when it did not answer. The default has nothing in flight.
  virtual bool confirmDelivered() { return true; }
  // How many posts were made so far, and how many of them the desktop has confirmed handling.
  // A backend that posts without waiting for the desktop confirms them at its round trips; the
  // default confirms every post as it is made.
  virtual std::uint64_t postsMade() const { return 0; }
  virtual std::uint64_t postsConfirmed() const { return postsMade(); }
  // Lets go of every key and button this process holds down and gives back whatever it borrowed
  // from the desktop (lent key codes). The shutdown's last step; also safe at any other time.
  virtual void releaseEverything() {}
};

}  // namespace corvane
