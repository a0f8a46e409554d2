#include "engine/Pointer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keys/PyRepr.hpp"
#include "base/ToolError.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

// Moves carry the left button's number, as the platform's own move events do.
constexpr std::uint32_t MOVE_BUTTON = 0;

// 2^63: the first double past the 64-bit range. Every double below it converts exactly.
constexpr double INT64_END = 9223372036854775808.0;

// Ties to even; the default rounding mode is the only one this program runs under.
double roundHalfEven(double value) { return std::nearbyint(value); }

// The tools refuse distances that do not fit before they post; anything left over is pinned to
// the nearest value the field can hold rather than converted with undefined behaviour.
std::int64_t saturatedDelta(double distance) {
  if (const auto exact = deltaField(distance)) return *exact;
  if (std::isnan(distance)) return 0;
  return distance > 0 ? std::numeric_limits<std::int64_t>::max()
                      : std::numeric_limits<std::int64_t>::min();
}

// The window-relative coordinate pinned into 0..extent-1.
double clampInto(double value, double extent) {
  if (!(extent - 1 > 0)) return 0;
  if (!(value > 0)) return 0;
  return std::min(value, extent - 1);
}

}  // namespace

std::string normButton(std::string_view name) {
  std::string canonical = text::toLower(text::trimBlanks(name));
  if (canonical.empty()) canonical = "left";
  if (MOUSE_BUTTONS.contains(canonical)) return canonical;
  throw ToolError("Unknown mouse button " + pyRepr(name) + ". Use 'left' or 'right'.");
}

std::int64_t relativeSteps(double dx, double dy, double step) {
  const double wanted = std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / step + 0.5);
  return wanted >= 1 ? static_cast<std::int64_t>(wanted) : 1;
}

std::optional<std::int64_t> deltaField(double distance) {
  const double rounded = roundHalfEven(distance);
  if (!(rounded >= -INT64_END && rounded < INT64_END)) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

WindowPoint Pointer::windowPoint(const WindowEntry& entry, double x, double y) const {
  const Rect frame = windows_.windowFrame(entry);
  const double cx = clampInto(x, frame.width);
  const double cy = clampInto(y, frame.height);
  const bool clamped = cx != x || cy != y;
  return {{frame.x + cx, frame.y + cy}, clamped};
}

void Pointer::setDeltasFromLast(Event& event) const {
  if (!lastMouse_ || !event.location) return;
  event.deltaX = saturatedDelta(event.location->x - lastMouse_->x);
  event.deltaY = saturatedDelta(event.location->y - lastMouse_->y);
}

bool Pointer::postMove(const WindowEntry& entry, Point point) {
  Event event = Event::mouse(EventType::mouseMoved, point, MOVE_BUTTON);
  setDeltasFromLast(event);
  if (!context_.post(entry.pid, event)) return false;
  remember(entry, point);
  return true;
}

void Pointer::postButton(const WindowEntry& entry, EventType type, const MouseButtonSpec& spec,
                         Point point, std::int64_t click, Delivery delivery) {
  if (delivery == Delivery::global) {
    // The system stream acts where the real cursor is, which useGlobal parked on the centre.
    Event event = Event::mouse(type, windows_.windowFrame(entry).centre(), spec.button);
    event.clickState = click;
    context_.postToSystem(event);
    return;
  }
  Event event = Event::mouse(type, point, spec.button);
  setDeltasFromLast(event);
  event.clickState = click;
  if (context_.post(entry.pid, event)) remember(entry, point);
}

void Pointer::remember(const WindowEntry& entry, Point point) {
  lastMouse_ = point;
  lastWindow_ = entry.element;
}

std::optional<Point> Pointer::lastPutIn(const WindowEntry& entry) const {
  if (!lastMouse_ || !lastWindow_ || !(lastWindow_ == entry.element)) return std::nullopt;
  return lastMouse_;
}

AbsolutePath Pointer::postAbsolutePath(const WindowEntry& entry, Point from, double dx,
                                       double dy, double step, Seconds gap, const Rect& screens) {
  const std::int64_t n = relativeSteps(dx, dy, step);
  AbsolutePath path{from, n, 0, false};
  const auto inside = [&](double value, double low, double extent) {
    if (!(extent > 0)) return value;
    const double pinned = std::clamp(value, low, low + extent - 1);
    if (pinned != value) path.stoppedAtEdge = true;
    return pinned;
  };
  for (std::int64_t k = 1; k <= n; ++k) {
    if (context_.inputStopped()) break;
    const double kn = static_cast<double>(k) / static_cast<double>(n);
    const Point target{inside(from.x + roundHalfEven(dx * kn), screens.x, screens.width),
                       inside(from.y + roundHalfEven(dy * kn), screens.y, screens.height)};
    if (target != path.end) {
      postMove(entry, target);
      path.end = target;
    }
    path.done = k;
    if (k < n) context_.pause(gap);
  }
  return path;
}

RelativeMove Pointer::postRelativeMove(const WindowEntry& entry, double dx, double dy,
                                       double step, Seconds gap) const {
  const std::int64_t n = relativeSteps(dx, dy, step);
  RelativeMove sent{0, 0, n, 0};
  for (std::int64_t k = 1; k <= n; ++k) {
    if (context_.inputStopped()) break;
    const std::int64_t tx = saturatedDelta(dx * static_cast<double>(k) / static_cast<double>(n));
    const std::int64_t ty = saturatedDelta(dy * static_cast<double>(k) / static_cast<double>(n));
    const std::int64_t stepX = tx - sent.x;
    const std::int64_t stepY = ty - sent.y;
    sent.x = tx;
    sent.y = ty;
    if (stepX != 0 || stepY != 0) {
      // The phone uses only the deltas; the location keeps the event inside the window.
      Point centre;
      try {
        centre = windows_.windowFrame(entry).centre();
      } catch (const ToolError&) {
        // A window or desktop lost since the last step is the news, not the unreadable frame.
        if (context_.guard().loss() != TargetLoss::none) break;
        throw;
      }
      Event event = Event::mouse(EventType::mouseMoved, centre, MOVE_BUTTON);
      event.deltaX = stepX;
      event.deltaY = stepY;
      context_.post(entry.pid, event);
    }
    sent.done = k;
    if (k < n) context_.pause(gap);
  }
  return sent;
}

std::int64_t Pointer::postScroll(const WindowEntry& entry, std::int64_t dx, std::int64_t dy,
                                 std::int64_t events, Seconds gap, Point point,
                                 Delivery delivery) const {
  std::int64_t sentX = 0;
  std::int64_t sentY = 0;
  const double n = static_cast<double>(events);
  for (std::int64_t i = 1; i <= events; ++i) {
    if (context_.inputStopped()) return i - 1;
    const auto tx = static_cast<std::int64_t>(roundHalfEven(static_cast<double>(dx * i) / n));
    const auto ty = static_cast<std::int64_t>(roundHalfEven(static_cast<double>(dy * i) / n));
    Event event = Event::scroll(static_cast<std::int32_t>(ty - sentY),
                                static_cast<std::int32_t>(tx - sentX));
    event.location = point;
    sentX = tx;
    sentY = ty;
    if (delivery == Delivery::global) {
      context_.postToSystem(event);
    } else {
      context_.post(entry.pid, event);
    }
    if (i < events) context_.pause(gap);
  }
  return events;
}

bool Pointer::choosesGlobal(const WindowEntry& entry, std::string_view via) const {
  return via == "global" || (via == "auto" && mouseMode_.chordApplies(entry));
}

Delivery Pointer::useGlobal(const WindowEntry& entry, std::string_view via,
                            std::string_view what) const {
  if (!choosesGlobal(entry, via)) return Delivery::process;
  focus_.prepareGlobal(entry, what);
  return Delivery::global;
}

}  // namespace corvane
