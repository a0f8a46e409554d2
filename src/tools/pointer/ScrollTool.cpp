#include "tools/pointer/ScrollTool.hpp"

#include <algorithm>
#include <cstdlib>

#include "mcp/Schema.hpp"
#include "tools/CallBounds.hpp"
#include "tools/pointer/PointerArgs.hpp"
#include "tools/pointer/PointerFrame.hpp"

namespace corvane {
namespace {

constexpr std::int64_t MAX_SCROLL = 10000;  // pixels per axis
// The phone ignores a scroll that arrives as fewer than three reports, however large.
constexpr std::int64_t MIN_EVENTS = 3;

void requireScrollRange(std::int64_t value, const char* name) {
  if (value < -MAX_SCROLL || value > MAX_SCROLL) {
    throw ToolError(std::string(name) + " must be between -10000 and 10000.");
  }
}

ToolResult scrollMouse(Engine& engine, const Args& args) {
  const std::int64_t dy = args.optInt("dy").value_or(0);
  const std::int64_t dx = args.optInt("dx").value_or(0);
  if (dx == 0 && dy == 0) throw ToolError("Give a non-zero dx or dy.");
  requireScrollRange(dx, "dx");
  requireScrollRange(dy, "dy");
  const std::int64_t largest = std::max(std::abs(dx), std::abs(dy));
  const std::int64_t steps = std::max(args.optInt("steps").value_or(6), MIN_EVENTS);
  const std::int64_t gapMs = args.optInt("gap_ms").value_or(25);
  const std::optional<double> x = optCoordinate(args, "x");
  const std::optional<double> y = optCoordinate(args, "y");
  const bool windowRelative = args.boolean("window_relative", true);
  const std::string via = args.string("via", "auto");
  // Never more events than pixels on the larger axis, never fewer than three.
  const std::int64_t events = std::max(std::min(steps, largest), MIN_EVENTS);
  const double gap = gapMs > 0 ? static_cast<double>(gapMs) / 1000 : 0;
  requirePauseWithinBudget(gap * static_cast<double>(events - 1),
                           "gap_ms " + std::to_string(gapMs) + " for " + std::to_string(events) +
                               " events",
                           "Lower gap_ms or steps.");
  if (x && y && !windowRelative) requireMovable(engine, {*x, *y});
  const PointerCommand command = beginPointerCommand(engine);
  const WindowEntry& window = *command.window;

  const bool global = engine.pointer().choosesGlobal(window, via);
  Adjustments changed;
  if (x && y) {
    WindowPoint point{{*x, *y}, false};
    if (windowRelative) point = engine.pointer().windowPoint(window, *x, *y);
    if (point.clamped) changed.push_back("clamped to the window");
    requireMovable(engine, point.point);
    if (!global) requireShows(engine, window, point.point, {*x, *y});
    engine.pointer().postMove(window, point.point);
  }
  const Delivery delivery = engine.pointer().useGlobal(window, via, "scroll");
  Point at;
  if (delivery == Delivery::global) {
    at = engine.windows().windowFrame(window).centre();
    requireCentreShows(engine, window);
  } else {
    // Wheel events act where the pointer is; before any pointer event, the window's corner.
    const Rect frame = engine.windows().windowFrame(window);
    at = engine.pointer().lastMouse() ? *engine.pointer().lastMouse() : frame.origin();
    if (!(x && y)) requireShows(engine, window, at, {at.x - frame.x, at.y - frame.y});
  }
  const std::int64_t sent = engine.pointer().postScroll(window, dx, dy, events, Seconds{gap}, at, delivery);
  const std::string progress =
      " after " + std::to_string(sent) + " of " + std::to_string(events) + " events";
  if (sent < events) stopIfCutShort(engine, window, "Scrolling", progress, NOTHING_HELD);
  confirmSent(engine, window, "Scrolling", progress);

  const std::string amounts = "dx=" + std::to_string(dx) + " dy=" + std::to_string(dy);
  const std::string result = finishPointerCommand(
      engine, command,
      "Scrolled " + amounts + " in " + window.app + " over " + std::to_string(events) + " events" +
          adjustmentText(changed));
  engine.log("scroll_mouse " + window.app + " " + amounts + " over " + std::to_string(events) +
             " events");
  return result;
}


Tool scrollMouseTool(Engine& engine) {
  return Tool{
      "scroll_mouse",
      "Scroll the wheel in the selected window, vertically and/or horizontally.\n"
      "\n"
      "dy is positive for up / away, dx positive for right, in pixel units. Optionally move\n"
      "the pointer to x, y first, since scrolling applies wherever the pointer is.\n"
      "\n"
      "The scroll goes out as several small events rather than one big one, because the\n"
      "phone ignores a scroll that arrives as fewer than three HID reports no matter how\n"
      "large it is. steps is how many events to send (never fewer than three) and gap_ms\n"
      "the pause between them.\n"
      "\n"
      "How the total is split matters as well as the total. On a touch device a longer\n"
      "stream of reports reads as a faster flick and the system adds its own inertia, so\n"
      "the same movement delivered finely travels further, not merely more smoothly. Use\n"
      "few events for a controlled nudge and many for a fling.\n"
      "\n"
      "A very small scroll may do nothing at all. Whether a given movement is enough to\n"
      "start a scroll is the receiving app's business, not this server's, so nothing is\n"
      "refused here on size - send a larger movement if a small one has no effect.",
      schema(JSON::object({
                 {"dy", property("integer", "Dy", JSON(0))},
                 {"dx", property("integer", "Dx", JSON(0))},
                 {"x", nullable("number", "X")},
                 {"y", nullable("number", "Y")},
                 {"window_relative", property("boolean", "Window Relative", JSON(true))},
                 {"via", property("string", "Via", JSON("auto"))},
                 {"steps", property("integer", "Steps", JSON(6))},
                 {"gap_ms", property("integer", "Gap Ms", JSON(25))},
             })),
      [&engine](const Args& args) { return scrollMouse(engine, args); },
  };
}

}  // namespace

std::vector<Tool> scrollTools(Engine& engine) {
  return {scrollMouseTool(engine)};
}

}  // namespace corvane
