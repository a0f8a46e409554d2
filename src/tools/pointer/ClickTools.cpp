#include "tools/pointer/ClickTools.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "keys/PyRepr.hpp"
#include "mcp/Schema.hpp"
#include "text/Format.hpp"
#include "text/Unicode.hpp"
#include "tools/CallBounds.hpp"
#include "tools/pointer/PointerArgs.hpp"
#include "tools/pointer/PointerFrame.hpp"

namespace corvane {
namespace {

constexpr std::int64_t MAX_CLICKS = 3;
constexpr std::int64_t MAX_CLICK_PAUSE_MS = 2000;
constexpr std::size_t MAX_SEGMENTS = 50;
constexpr double MAX_SEGMENT = 20000;  // device units per axis
constexpr double DEFAULT_DRAG_STEP = 8;

ToolResult clickMouse(Engine& engine, const Args& args) {
  const std::string button = normButton(args.string("button", "left"));
  const std::string actionGiven = args.string("action", "click");
  std::string action = text::toLower(text::trimBlanks(actionGiven));
  if (action.empty()) action = "click";
  if (action != "click" && action != "down" && action != "up") {
    throw ToolError("Unknown action " + pyRepr(actionGiven) + ". Use 'click', 'down', or 'up'.");
  }
  const std::int64_t count = args.optInt("count").value_or(1);
  if (count < 1 || count > MAX_CLICKS) {
    throw ToolError("count must be between 1 and 3 (single, double, or triple click).");
  }
  const std::optional<double> x = optCoordinate(args, "x");
  const std::optional<double> y = optCoordinate(args, "y");
  const bool windowRelative = args.boolean("window_relative", true);
  const double hold = pauseMs(args, "hold_ms", 60, MAX_CLICK_PAUSE_MS);
  const double gap = pauseMs(args, "gap_ms", 90, MAX_CLICK_PAUSE_MS);
  const std::string via = args.string("via", "auto");
  const MouseButtonSpec& spec = MOUSE_BUTTONS.at(button);
  // Three clicks at most, pauses of 2 s at most: always within a call's bounds, unlike a drag.
  if (x && y && !windowRelative) requireMovable(engine, {*x, *y});  // a global point, up front
  const PointerCommand command = beginPointerCommand(engine);
  const WindowEntry& window = *command.window;

  Point at;
  if (!x || !y) {
    // Where the pointer already is; a lone coordinate says nothing about the other one.
    at = engine.pointer().lastMouse() ? *engine.pointer().lastMouse() : engine.windows().windowFrame(window).centre();
  } else {
    at = windowRelative ? engine.pointer().windowPoint(window, *x, *y).point : Point{*x, *y};
    requireMovable(engine, at);
    if (!engine.pointer().postMove(window, at) && engine.pointer().lastMouse()) at = *engine.pointer().lastMouse();
  }
  const Delivery delivery = engine.pointer().useGlobal(window, via, "click");
  const std::string what = "Sending " + button + " mouse " + action;
  for (std::int64_t i = 1; i <= count; ++i) {
    stopIfCutShort(engine, window, what,
                   " after " + std::to_string(i - 1) + " of " + std::to_string(count) +
                       " click(s)",
                   BUTTON_RELEASED);
    if (action != "up") engine.pointer().postButton(window, spec.down, spec, at, i, delivery);
    if (action == "click") engine.context().pause(Seconds{hold});
    if (action != "down") engine.pointer().postButton(window, spec.up, spec, at, i, delivery);
    // A window lost during the hold took the press and not the release: that click did not
    // happen, whichever window the release reached.
    if (action == "click") {
      stopIfCutShort(engine, window, what,
                     " after " + std::to_string(i - 1) + " of " + std::to_string(count) + " click(s)",
                     BUTTON_RELEASED);
    }
    if (i < count) engine.context().pause(Seconds{gap});
  }
  confirmSent(engine, window, what, "");

  std::string sentence = "Sent " + button + " mouse " + action;
  if (count != 1) sentence += " x" + std::to_string(count);
  sentence += " in " + window.app;
  const std::string result = finishPointerCommand(engine, command, sentence);
  engine.log("click_mouse " + window.app + " " + button + " " + action + " x" +
             std::to_string(count));
  return result;
}

// Never throws: a button left down turns every later click into a no-op, so the release is tried
// whatever else failed.
void releaseButton(Engine& engine, const WindowEntry& window, const MouseButtonSpec& spec,
                   Point centre, Delivery delivery) {
  try {
    engine.pointer().postButton(window, spec.up, spec, centre, 1, delivery);
  } catch (const ToolError&) {
    // Only a global release reads the frame; a window gone by now has nothing left to release
    // on, and the first failure is the news.
  }
}

struct Segment {
  double dx;
  double dy;
};

std::vector<Segment> readPath(const Args& args) {
  const std::optional<JSON> path = args.value("path");
  if (!path || !path->isArray() || path->asArray().empty() ||
      path->asArray().size() > MAX_SEGMENTS) {
    throw ToolError("Give between 1 and 50 segments, each [dx, dy].");
  }
  std::vector<Segment> segments;
  for (const JSON& element : path->asArray()) {
    if (!element.isArray() || element.asArray().size() != 2 ||
        !element.asArray()[0].isNumber() || !element.asArray()[1].isNumber()) {
      throw ToolError("Each segment must be [dx, dy]; got " +
                      writeJSON(element).value_or("null") + ".");
    }
    const Segment segment{element.asArray()[0].asNumber(), element.asArray()[1].asNumber()};
    if (!(std::fabs(segment.dx) <= MAX_SEGMENT)) {
      throw ToolError("Segment dx must be between -20000 and 20000.");
    }
    if (!(std::fabs(segment.dy) <= MAX_SEGMENT)) {
      throw ToolError("Segment dy must be between -20000 and 20000.");
    }
    segments.push_back(segment);
  }
  if (std::all_of(segments.begin(), segments.end(),
                  [](const Segment& s) { return s.dx == 0 && s.dy == 0; })) {
    throw ToolError("Every segment is zero, so this drag would not move anything.");
  }
  return segments;
}

std::string milliseconds(double seconds) { return text::fixed0(seconds * 1000); }

// Refuses, naming the arguments, a drag whose events or pauses are more than one call may have.
void requireDragWithinBounds(const std::vector<Segment>& segments, double step, double gap,
                             double pressWait, double dwell, double between) {
  std::int64_t steps = 0;
  std::int64_t gaps = 0;
  for (const Segment& segment : segments) {
    if (segment.dx == 0 && segment.dy == 0) continue;
    const std::int64_t n = relativeSteps(segment.dx, segment.dy, step);
    steps += n;
    gaps += n - 1;
  }
  const std::string stepText = text::twoDecimals(step);
  const std::string count = std::to_string(segments.size());
  requireEventsWithinBudget(steps + 2,  // the press and the release too
                            "A path of " + count + " segment(s) at step " + stepText,
                            "Raise step or shorten the path.");

  const auto betweenSegments = static_cast<std::int64_t>(segments.size()) - 1;
  std::vector<std::string> parts;
  if (pressWait > 0) parts.push_back("press_ms " + milliseconds(pressWait));
  if (gap > 0 && gaps > 0) {
    parts.push_back("gap_ms " + milliseconds(gap) + " between " + std::to_string(steps) +
                    " steps of step " + stepText);
  }
  if (between > 0 && betweenSegments > 0) {
    parts.push_back("pause_ms " + milliseconds(between) + " between " + count + " segments");
  }
  if (dwell > 0) parts.push_back("dwell_ms " + milliseconds(dwell));
  std::string cause;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) cause += i + 1 == parts.size() ? " and " : ", ";
    cause += parts[i];
  }
  requirePauseWithinBudget(pressWait + dwell + between * static_cast<double>(betweenSegments) +
                               gap * static_cast<double>(gaps),
                           cause, "Lower these pauses, or raise step to send fewer steps.");
}

ToolResult dragMouse(Engine& engine, const Args& args) {
  const std::vector<Segment> segments = readPath(args);
  const std::string button = normButton(args.string("button", "left"));
  const double step = stepArgument(args, DEFAULT_DRAG_STEP);
  const double gap = pauseMs(args, "gap_ms", 22, 1000);
  const double pressWait = pauseMs(args, "press_ms", 120, 2000);
  const double dwell = pauseMs(args, "dwell_ms", 400, 5000);
  const double between = pauseMs(args, "pause_ms", 0, 5000);
  const std::string via = args.string("via", "auto");
  const MouseButtonSpec& spec = MOUSE_BUTTONS.at(button);
  requireDragWithinBounds(segments, step, gap, pressWait, dwell, between);
  const PointerCommand command = beginPointerCommand(engine);
  const WindowEntry& window = *command.window;

  const Delivery delivery = engine.pointer().useGlobal(window, via, "press");
  const Point centre = engine.windows().windowFrame(window).centre();
  engine.pointer().postButton(window, spec.down, spec, centre, 1, delivery);
  engine.context().pause(Seconds{pressWait});
  RelativeMove total;
  // Stopped between two moves (shutdown, or the window lost): the button comes up first.
  const auto stopIfCutShortNow = [&](std::size_t segment) {
    if (!engine.context().inputStopped()) return;
    releaseButton(engine, window, spec, centre, delivery);
    stopIfCutShort(engine, window, "Dragging",
                   " after " + std::to_string(total.done) + " step(s), in segment " +
                       std::to_string(segment + 1) + " of " + std::to_string(segments.size()),
                   BUTTON_RELEASED);
  };
  for (std::size_t j = 0; j < segments.size(); ++j) {
    const Segment& segment = segments[j];
    stopIfCutShortNow(j);
    if (segment.dx != 0 || segment.dy != 0) {
      RelativeMove sent;
      try {
        // Plain moves even with the button down: the mirroring app pairs its own button state
        // with each delta, and only plain movement reaches the phone.
        sent = engine.pointer().postRelativeMove(window, segment.dx, segment.dy, step, Seconds{gap});
      } catch (...) {
        // A button left down turns every later click into a no-op, and nothing here would know.
        releaseButton(engine, window, spec, centre, delivery);
        throw;
      }
      total.x += sent.x;
      total.y += sent.y;
      total.steps += sent.steps;
      total.done += sent.done;
      stopIfCutShortNow(j);
    }
    if (j + 1 < segments.size()) engine.context().pause(Seconds{between});
  }
  engine.context().pause(Seconds{dwell});
  releaseButton(engine, window, spec, centre, delivery);
  confirmSent(engine, window, "Dragging", " after " + std::to_string(total.done) + " step(s)");

  const std::string count = std::to_string(segments.size());
  const std::string result = finishPointerCommand(
      engine, command,
      "Dragged " + button + " through " + count + " segment(s), total (" +
          std::to_string(total.x) + ", " + std::to_string(total.y) + ") over " +
          std::to_string(total.steps) + " step(s) in " + window.app);
  engine.log("drag_mouse " + window.app + " " + button + " segments=" + count + " delta=(" +
             std::to_string(total.x) + "," + std::to_string(total.y) +
             ") steps=" + std::to_string(total.steps));
  return result;
}


Tool clickMouseTool(Engine& engine) {
  return Tool{
      "click_mouse",
      "Press, release, or click a mouse button in the selected window.\n"
      "\n"
      "action is 'click' (press and release), 'down', or 'up'; 'down' and 'up' let you drag\n"
      "by moving between them. Omit x and y to act at the pointer's current position - which\n"
      "is what you want for a mirrored phone, where the pointer is a relative device and x/y\n"
      "here would move the Mac's own pointer, not the phone's.",
      schema(JSON::object({
                 {"button", property("string", "Button", JSON("left"))},
                 {"action", property("string", "Action", JSON("click"))},
                 {"x", nullable("number", "X")},
                 {"y", nullable("number", "Y")},
                 {"count", property("integer", "Count", JSON(1))},
                 {"window_relative", property("boolean", "Window Relative", JSON(true))},
                 {"hold_ms", property("integer", "Hold Ms", JSON(60))},
                 {"gap_ms", property("integer", "Gap Ms", JSON(90))},
                 {"via", property("string", "Via", JSON("auto"))},
             })),
      [&engine](const Args& args) { return clickMouse(engine, args); },
  };
}

Tool dragMouseTool(Engine& engine) {
  const JSON path = JSON::object({
      {"type", "array"},
      {"items", JSON::object({{"type", "array"}, {"items", JSON::object({{"type", "number"}})}})},
      {"title", "Path"},
  });
  return Tool{
      "drag_mouse",
      "Press, move through one or more relative segments, then release - one gesture.\n"
      "\n"
      "path is a list of [dx, dy] deltas applied in order WITHOUT releasing in between, so\n"
      "[[400, 0]] is a single drag and [[400, 0], [0, -300], [400, 0]] traverses three legs\n"
      "continuously. On a mirrored phone that is the difference between re-finding the\n"
      "pointer before every pan and never losing it at all: the pointer is relative, so\n"
      "every release-and-press cycle costs you a fresh search for where it ended up.\n"
      "\n"
      "Prefer this to click_mouse(action=\"down\") + nudge_mouse + click_mouse(action=\"up\").\n"
      "The release always happens, so it cannot be skipped - a button left down is\n"
      "invisible from this side and turns every later click into a silent no-op. The\n"
      "whole gesture also runs under one lock and one mouse-mode check, so nothing can\n"
      "interleave halfway through.\n"
      "\n"
      "press_ms waits after pressing before moving, so the app registers the press before\n"
      "anything moves. dwell_ms waits after the last movement before releasing: an app that\n"
      "adds momentum to a flick keeps travelling unless the pointer is already still when\n"
      "the button comes up. pause_ms waits between segments. step and gap_ms shape the\n"
      "movement as in nudge_mouse - keep step at or below 10 where distance has to be\n"
      "accurate, since the device accelerates above that.\n"
      "\n"
      "A DRAG MOVES LESS THAN A NUDGE for the same units. Measured back to back on one\n"
      "screen, 71 units travelled about 315px as a free nudge and 135px while dragging,\n"
      "and the defaults here (step 8, gap 22ms) are slower still at about 1.34 px per\n"
      "unit against 2.8 for a brisk nudge. Lower is finer, not worse, so these defaults\n"
      "are good for placing something precisely - but a distance worked out from a\n"
      "nudge_mouse measurement will fall roughly half short here. Measure inside the drag.\n"
      "\n"
      "Movement inside the drag goes out as ordinary move events, not drag events: the app\n"
      "tracks button state separately and combines it with each delta, and plain movement\n"
      "is the only kind with a route into the capture view.",
      schema(JSON::object({
                 {"path", path},
                 {"button", property("string", "Button", JSON("left"))},
                 {"step", property("number", "Step", JSON(8))},
                 {"gap_ms", property("integer", "Gap Ms", JSON(22))},
                 {"press_ms", property("integer", "Press Ms", JSON(120))},
                 {"dwell_ms", property("integer", "Dwell Ms", JSON(400))},
                 {"pause_ms", property("integer", "Pause Ms", JSON(0))},
                 {"via", property("string", "Via", JSON("auto"))},
             }),
             {"path"}),
      [&engine](const Args& args) { return dragMouse(engine, args); },
  };
}

}  // namespace

std::vector<Tool> clickTools(Engine& engine) {
  return {clickMouseTool(engine), dragMouseTool(engine)};
}

}  // namespace corvane
