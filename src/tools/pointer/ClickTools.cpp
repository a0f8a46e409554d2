#include "tools/pointer/ClickTools.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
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
  Adjustments changed;
  const double hold = pauseMs(args, "hold_ms", 60, MAX_CLICK_PAUSE_MS, &changed);
  const double gap = pauseMs(args, "gap_ms", 90, MAX_CLICK_PAUSE_MS, &changed);
  const std::string via = args.string("via", "auto");
  const MouseButtonSpec& spec = MOUSE_BUTTONS.at(button);
  // Three clicks at most, pauses of 2 s at most: always within a call's bounds, unlike a drag.
  if (x && y && !windowRelative) requireMovable(engine, {*x, *y});  // a global point, up front
  const PointerCommand command = beginPointerCommand(engine);
  const WindowEntry& window = *command.window;

  const bool global = engine.pointer().choosesGlobal(window, via);
  Point at;
  Point given;
  if (!x || !y) {
    // Where the pointer already is; a lone coordinate says nothing about the other one.
    const Rect frame = engine.windows().windowFrame(window);
    at = engine.pointer().lastMouse() ? *engine.pointer().lastMouse() : frame.centre();
    given = {at.x - frame.x, at.y - frame.y};
    if (!global) requireShows(engine, window, at, given);
  } else {
    given = {*x, *y};
    if (windowRelative) {
      const WindowPoint point = engine.pointer().windowPoint(window, *x, *y);
      at = point.point;
      if (point.clamped) changed.insert(changed.begin(), "clamped to the window");
    } else {
      at = given;
    }
    requireMovable(engine, at);
    if (!global) requireShows(engine, window, at, given);
    if (!engine.pointer().postMove(window, at) && engine.pointer().lastMouse()) at = *engine.pointer().lastMouse();
  }
  const Delivery delivery = engine.pointer().useGlobal(window, via, "click");
  if (delivery == Delivery::global) requireCentreShows(engine, window);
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
  sentence += " in " + window.app + adjustmentText(changed);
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

// The bounding box of the screens, where the real pointer can go; empty when none are known.
Rect screensBox(Engine& engine) {
  const std::vector<Screen> screens = engine.platform().windowServer().screens();
  if (screens.empty()) return {};
  double left = screens[0].frame.x, top = screens[0].frame.y;
  double right = screens[0].frame.maxX(), bottom = screens[0].frame.maxY();
  for (const Screen& screen : screens) {
    left = std::min(left, screen.frame.x);
    top = std::min(top, screen.frame.y);
    right = std::max(right, screen.frame.maxX());
    bottom = std::max(bottom, screen.frame.maxY());
  }
  return {left, top, right - left, bottom - top};
}

struct DragPlan {
  std::vector<Segment> segments;
  std::string button;
  double step;
  double gap;
  double pressWait;
  double dwell;
  double between;
  std::string via;
  Adjustments changed;
};

struct DragOutcome {
  std::int64_t x = 0;  // totals of the pointer's travel
  std::int64_t y = 0;
  std::int64_t steps = 0;
  std::int64_t done = 0;
  bool stoppedAtEdge = false;
};

// Runs the segments with `move` (which returns what one segment sent), the pauses between them,
// and the release once the run stopped or failed: a button left down turns every later click
// into a no-op, and nothing here would know.
template <typename Move>
DragOutcome runSegments(Engine& engine, const WindowEntry& window, const DragPlan& plan,
                        const std::function<void()>& release, Move move) {
  DragOutcome total;
  const auto stopIfCutShortNow = [&](std::size_t segment) {
    if (!engine.context().inputStopped()) return;
    release();
    stopIfCutShort(engine, window, "Dragging",
                   " after " + std::to_string(total.done) + " step(s), in segment " +
                       std::to_string(segment + 1) + " of " + std::to_string(plan.segments.size()),
                   BUTTON_RELEASED);
  };
  for (std::size_t j = 0; j < plan.segments.size(); ++j) {
    const Segment& segment = plan.segments[j];
    stopIfCutShortNow(j);
    if (segment.dx != 0 || segment.dy != 0) {
      try {
        move(segment, total);
      } catch (...) {
        release();
        throw;
      }
      stopIfCutShortNow(j);
    }
    if (j + 1 < plan.segments.size()) engine.context().pause(Seconds{plan.between});
  }
  engine.context().pause(Seconds{plan.dwell});
  release();
  return total;
}

// A mirrored phone's relative pointer: pressed at the window's centre, moved by deltas, released
// where it was pressed, since the phone knows nothing of positions.
DragOutcome dragRelative(Engine& engine, const WindowEntry& window, const DragPlan& plan,
                         const MouseButtonSpec& spec) {
  const Delivery delivery = engine.pointer().useGlobal(window, plan.via, "press");
  if (delivery == Delivery::global) requireCentreShows(engine, window);
  const Rect frame = engine.windows().windowFrame(window);
  const Point centre = frame.centre();
  if (delivery == Delivery::process) requireShows(engine, window, centre, {frame.width * 0.5, frame.height * 0.5});
  engine.pointer().postButton(window, spec.down, spec, centre, 1, delivery);
  engine.context().pause(Seconds{plan.pressWait});
  return runSegments(engine, window, plan,
                     [&] { releaseButton(engine, window, spec, centre, delivery); },
                     [&](const Segment& segment, DragOutcome& total) {
                       // Plain moves even with the button down: the mirroring app pairs its own
                       // button state with each delta, and only plain movement reaches the phone.
                       const RelativeMove sent = engine.pointer().postRelativeMove(
                           window, segment.dx, segment.dy, plan.step, Seconds{plan.gap});
                       total.x += sent.x;
                       total.y += sent.y;
                       total.steps += sent.steps;
                       total.done += sent.done;
                     });
}

// An ordinary window's absolute pointer: pressed where the pointer was put in the window (its
// centre when it was put nowhere there), moved along the path, released at its end.
DragOutcome dragAbsolute(Engine& engine, const WindowEntry& window, const DragPlan& plan,
                         const MouseButtonSpec& spec) {
  const Rect frame = engine.windows().windowFrame(window);
  const std::optional<Point> put = engine.pointer().lastPutIn(window);
  const Point start = put && frame.contains(*put) ? *put : frame.centre();
  requireShows(engine, window, start, {start.x - frame.x, start.y - frame.y});
  const Rect screens = screensBox(engine);
  Point at = start;
  engine.pointer().postButton(window, spec.down, spec, start, 1, Delivery::process);
  engine.context().pause(Seconds{plan.pressWait});
  DragOutcome outcome = runSegments(
      engine, window, plan,
      [&] { releaseButton(engine, window, spec, at, Delivery::process); },
      [&](const Segment& segment, DragOutcome& total) {
        const AbsolutePath sent = engine.pointer().postAbsolutePath(
            window, at, segment.dx, segment.dy, plan.step, Seconds{plan.gap}, screens);
        at = sent.end;
        total.steps += sent.steps;
        total.done += sent.done;
        total.stoppedAtEdge = total.stoppedAtEdge || sent.stoppedAtEdge;
      });
  outcome.x = static_cast<std::int64_t>(std::nearbyint(at.x - start.x));
  outcome.y = static_cast<std::int64_t>(std::nearbyint(at.y - start.y));
  return outcome;
}

ToolResult dragMouse(Engine& engine, const Args& args) {
  DragPlan plan;
  plan.segments = readPath(args);
  plan.button = normButton(args.string("button", "left"));
  plan.step = stepArgument(args, DEFAULT_DRAG_STEP, &plan.changed);
  plan.gap = pauseMs(args, "gap_ms", 22, 1000, &plan.changed);
  plan.pressWait = pauseMs(args, "press_ms", 120, 2000, &plan.changed);
  plan.dwell = pauseMs(args, "dwell_ms", 400, 5000, &plan.changed);
  plan.between = pauseMs(args, "pause_ms", 0, 5000, &plan.changed);
  plan.via = args.string("via", "auto");
  const MouseButtonSpec& spec = MOUSE_BUTTONS.at(plan.button);
  requireDragWithinBounds(plan.segments, plan.step, plan.gap, plan.pressWait, plan.dwell,
                          plan.between);
  const PointerCommand command = beginPointerCommand(engine);
  const WindowEntry& window = *command.window;

  // Only a mirrored phone's pointer is relative; every other window's goes where it is sent.
  const bool relative = engine.pointer().choosesGlobal(window, plan.via) ||
                        engine.mouseMode().chordApplies(window);
  const DragOutcome total = relative ? dragRelative(engine, window, plan, spec)
                                     : dragAbsolute(engine, window, plan, spec);
  confirmSent(engine, window, "Dragging", " after " + std::to_string(total.done) + " step(s)");

  Adjustments changed = plan.changed;
  if (total.stoppedAtEdge) {
    double askedX = 0, askedY = 0;
    for (const Segment& segment : plan.segments) {
      askedX += segment.dx;
      askedY += segment.dy;
    }
    changed.insert(changed.begin(), "the screen's edge stopped the pointer; the path asked for (" +
                                        text::twoDecimals(askedX) + ", " +
                                        text::twoDecimals(askedY) + ")");
  }
  const std::string count = std::to_string(plan.segments.size());
  const std::string result = finishPointerCommand(
      engine, command,
      "Dragged " + plan.button + " through " + count + " segment(s), total (" +
          std::to_string(total.x) + ", " + std::to_string(total.y) + ") over " +
          std::to_string(total.steps) + " step(s) in " + window.app + adjustmentText(changed));
  engine.log("drag_mouse " + window.app + " " + plan.button + " segments=" + count + " delta=(" +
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
