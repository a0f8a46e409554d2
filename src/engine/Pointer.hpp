#pragma once
// Pointer events: the button vocabulary, window-relative points, absolute moves and button
// presses for ordinary windows, relative moves for a mirrored phone (deltas only, split into
// steps), scroll-wheel events split into several reports, and the choice between posting to the
// window's process and to the system's stream at the real cursor. Keeps the last absolute
// position posted to a process, the base of the delta fields of the next absolute event.
//
// Events the platform cannot create are skipped without a word. Window-frame failures are the
// window table's ToolError and propagate; events posted before them stay posted. Pauses go
// through the platform's clock, so once the shutdown has begun they end at once.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/EngineContext.hpp"
#include "engine/Focus.hpp"
#include "engine/MouseMode.hpp"
#include "engine/WindowTable.hpp"
#include "platform/Events.hpp"

namespace corvane {

struct MouseButtonSpec {
  std::uint32_t button = 0;  // the platform's mouse-button number
  EventType down = EventType::leftMouseDown;
  EventType up = EventType::leftMouseUp;
};

// "left" and "right"; the keys are what normButton returns.
inline const std::map<std::string, MouseButtonSpec, std::less<>> MOUSE_BUTTONS{
    {"left", {0, EventType::leftMouseDown, EventType::leftMouseUp}},
    {"right", {1, EventType::rightMouseDown, EventType::rightMouseUp}},
};

// Trimmed and lowercased, empty meaning "left"; ToolError naming the button as given when it is
// not a key of MOUSE_BUTTONS.
std::string normButton(std::string_view name);

// Where button and scroll events go: the window's process, or the system's stream at the real
// cursor (parked on the window first).
enum class Delivery { process, global };

struct WindowPoint {
  Point point;   // global display points
  bool clamped;  // the window-relative point lay outside the window
};

// What a relative move sent: the rounded totals and the number of steps it was split into.
struct RelativeMove {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t steps = 0;  // planned
  std::int64_t done = 0;   // taken before the run ended; fewer than planned when it was stopped
};

// What a drag along absolute points sent: where it ended, its steps, and whether a point was
// pulled back inside the screens.
struct AbsolutePath {
  Point end;
  std::int64_t steps = 0;  // planned
  std::int64_t done = 0;   // taken before the run ended
  bool stoppedAtEdge = false;
};

// How many steps a relative move of dx, dy takes in steps of at most `step` units: the longer
// axis over the step, truncated toward zero after adding a half; at least one (also for a NaN).
std::int64_t relativeSteps(double dx, double dy, double step);

// A distance in points as a delta field: rounded to the nearest integer, ties to even; none when
// it is not finite or does not fit 64 bits.
std::optional<std::int64_t> deltaField(double distance);

class Pointer {
 public:
  Pointer(const EngineContext& context, const WindowTable& windows, const Focuser& focus,
          const MouseMode& mouseMode)
      : context_(context), windows_(windows), focus_(focus), mouseMode_(mouseMode) {}

  // The global point for a window-relative one, clamped into 0..width-1 and 0..height-1.
  WindowPoint windowPoint(const WindowEntry& entry, double x, double y) const;
  // One mouse-moved event at `point` to the window's process, with deltas from lastMouse when
  // it is known; lastMouse becomes `point`. False when the event could not be created.
  bool postMove(const WindowEntry& entry, Point point);
  // One press or release (`type` is the button's down or up type) with click state `click`. Process
  // mode: at `point`, with deltas from lastMouse, which becomes `point`. Global mode: at the
  // window's centre, to the system's stream, lastMouse untouched.
  void postButton(const WindowEntry& entry, EventType type, const MouseButtonSpec& spec,
                  Point point, std::int64_t click, Delivery delivery);
  // dx, dy device units (at most 20000 each way, as the tools keep them) in steps of at most
  // `step` units (at least 1, finite), `gap` seconds apart, as mouse-moved events at the window's centre carrying only deltas, to the window's
  // process. The running target is rounded rather than each step, so the totals are exact.
  RelativeMove postRelativeMove(const WindowEntry& entry, double dx, double dy, double step,
                                Seconds gap) const;
  // dx, dy pixels (dy positive is up) as `events` pixel-unit wheel events located at `point`,
  // `gap` seconds apart; every event is posted, also one whose shares are both zero. The caller
  // keeps dx and dy within 32 bits and their products with `events` within 64. A run stops
  // before its next event on shutdown or once the window is lost (as postRelativeMove's does);
  // the number of events sent.
  std::int64_t postScroll(const WindowEntry& entry, std::int64_t dx, std::int64_t dy, std::int64_t events,
                  Seconds gap, Point point, Delivery delivery) const;
  // dx, dy points from `from`, in steps of at most `step` points (at least 1, finite), `gap`
  // seconds apart, as absolute moves to the window's process; every point is pulled inside
  // `screens` (their bounding box), where the real pointer stops. Stops before its next step as
  // postRelativeMove does.
  AbsolutePath postAbsolutePath(const WindowEntry& entry, Point from, double dx, double dy,
                                double step, Seconds gap, const Rect& screens);
  // Global for `via` "global", and for "auto" on a mirror window; global mode first makes sure
  // the window's app is in front (ToolError naming `what` when it is not) and parks the cursor.
  Delivery useGlobal(const WindowEntry& entry, std::string_view via, std::string_view what) const;
  // Whether useGlobal would choose global mode; changes nothing.
  bool choosesGlobal(const WindowEntry& entry, std::string_view via) const;

  // The last absolute position posted to a process; never cleared.
  const std::optional<Point>& lastMouse() const { return lastMouse_; }
  // Where the pointer was last put in this window by an absolute event, when that was the last
  // window one went to.
  std::optional<Point> lastPutIn(const WindowEntry& entry) const;

 private:
  // Sets the delta fields from lastMouse to the event's location, when lastMouse is known.
  void setDeltasFromLast(Event& event) const;

  void remember(const WindowEntry& entry, Point point);

  const EngineContext& context_;
  const WindowTable& windows_;
  const Focuser& focus_;
  const MouseMode& mouseMode_;
  std::optional<Point> lastMouse_;
  Element lastWindow_;  // the window lastMouse_ was posted to
};

}  // namespace corvane
