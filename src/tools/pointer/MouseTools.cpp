#include "tools/pointer/MouseTools.hpp"

#include <cmath>

#include "mcp/Schema.hpp"
#include "text/Format.hpp"
#include "tools/CallBounds.hpp"
#include "tools/pointer/PointerArgs.hpp"
#include "tools/pointer/PointerFrame.hpp"

namespace corvane {
namespace {

constexpr double MAX_NUDGE = 20000;  // device units per axis
constexpr double DEFAULT_NUDGE_STEP = 10;
constexpr std::int64_t DEFAULT_NUDGE_GAP_MS = 80;
constexpr std::int64_t MAX_NUDGE_GAP_MS = 1000;

ToolResult moveMouse(Engine& engine, const Args& args) {
  const double x = requiredCoordinate(args, "x");
  const double y = requiredCoordinate(args, "y");
  const bool windowRelative = args.boolean("window_relative", true);
  // A global point is known before any window is touched; a window point once the frame is read.
  if (!windowRelative) requireMovable(engine, {x, y});
  const PointerCommand command = beginPointerCommand(engine);
  const WindowEntry& window = *command.window;

  WindowPoint target{{x, y}, false};
  if (windowRelative) target = engine.pointer().windowPoint(window, x, y);
  requireMovable(engine, target.point);
  engine.pointer().postMove(window, target.point);
  if (engine.context().guard().loss() != TargetLoss::none) {
    stopIfCutShort(engine, window, "Moving the mouse", "", NOTHING_HELD);
  }
  confirmSent(engine, window, "Moving the mouse", "");

  std::string sentence =
      "Moved the mouse to (" + text::fixed0(x) + ", " + text::fixed0(y) + ") in " + window.app;
  if (target.clamped) sentence += " (clamped to the window)";
  return finishPointerCommand(engine, command, sentence);
}

void requireNudgeRange(double value, const char* name) {
  // A NaN fails this too: it is no distance at all.
  if (!(std::fabs(value) <= MAX_NUDGE)) {
    throw ToolError(std::string(name) + " must be between -20000 and 20000.");
  }
}

ToolResult nudgeMouse(Engine& engine, const Args& args) {
  const double dx = args.requiredDouble("dx");
  const double dy = args.requiredDouble("dy");
  if (dx == 0 && dy == 0) throw ToolError("Give a non-zero dx or dy.");
  requireNudgeRange(dx, "dx");
  requireNudgeRange(dy, "dy");
  Adjustments changed;
  const double step = stepArgument(args, DEFAULT_NUDGE_STEP, &changed);
  const double gap = pauseMs(args, "gap_ms", DEFAULT_NUDGE_GAP_MS, MAX_NUDGE_GAP_MS, &changed);
  // At most 20000 steps, well within the event limit; their gaps are not.
  const std::int64_t steps = relativeSteps(dx, dy, step);
  requirePauseWithinBudget(gap * static_cast<double>(steps - 1),
                           "gap_ms " + text::fixed0(gap * 1000) + " between " +
                               std::to_string(steps) + " steps of step " + text::twoDecimals(step),
                           "Lower gap_ms, or raise step to send fewer steps.");
  const PointerCommand command = beginPointerCommand(engine);
  const WindowEntry& window = *command.window;

  const RelativeMove sent = engine.pointer().postRelativeMove(window, dx, dy, step, Seconds{gap});
  const std::string progress =
      " after " + std::to_string(sent.done) + " of " + std::to_string(sent.steps) + " step(s)";
  if (sent.done < sent.steps) stopIfCutShort(engine, window, "Nudging", progress, NOTHING_HELD);
  confirmSent(engine, window, "Nudging", progress);

  const std::string result = finishPointerCommand(
      engine, command,
      "Nudged by (" + std::to_string(sent.x) + ", " + std::to_string(sent.y) + ") in " +
          std::to_string(sent.steps) + " step(s) in " + window.app + adjustmentText(changed));
  engine.log("nudge_mouse " + window.app + " dx=" + text::shortestFloat(dx) +
             " dy=" + text::shortestFloat(dy) + " in " + std::to_string(sent.steps) + " steps");
  return result;
}


Tool moveMouseTool(Engine& engine) {
  return Tool{
      "move_mouse",
      "Move the pointer to a point in the selected window. One event, no checking.\n"
      "\n"
      "This is absolute positioning, which suits ordinary Mac windows. It does NOT suit a\n"
      "mirrored phone: that pointer is a relative device and will not go where you ask. Use\n"
      "nudge_mouse for those, driven by something that can see the screen.",
      schema(JSON::object({
                 {"x", property("number", "X")},
                 {"y", property("number", "Y")},
                 {"window_relative", property("boolean", "Window Relative", JSON(true))},
             }),
             {"x", "y"}),
      [&engine](const Args& args) { return moveMouse(engine, args); },
  };
}

Tool nudgeMouseTool(Engine& engine) {
  return Tool{
      "nudge_mouse",
      "Move the pointer BY a relative amount: the primitive a mirrored phone understands.\n"
      "\n"
      "The phone is sent movement, never position, and applies its own tracking sensitivity,\n"
      "so dx and dy are deltas, not pixels, and how far the pointer actually goes is for the\n"
      "caller to observe. Large deltas are split into steps of `step` spaced `gap_ms` apart,\n"
      "because the device accelerates above roughly 10 units per step.\n"
      "\n"
      "This tool does not look at anything. Positioning a pointer you cannot see is a\n"
      "feedback loop - capture, guess, nudge, capture, correct - and the looking belongs to\n"
      "capture_window. Do not calibrate first: your first nudge toward the target is also\n"
      "the measurement, since the pixels it travels divided by the units you sent give the\n"
      "ratio that makes the second nudge land.\n"
      "\n"
      "Spend that ratio on the next nudge and then forget it. It is not a property of the\n"
      "window: the device accelerates, so it depends on step and gap_ms as much as on\n"
      "anything else, and it does NOT carry over to drag_mouse - holding a button lowers\n"
      "it by roughly half. Against an edge it means nothing at all, because the pointer\n"
      "stops while the units keep being accepted and this still reports a successful move.\n"
      "\n"
      "iOS hides the pointer after about 4-5 seconds without movement, so look right after\n"
      "a nudge: a capture with no pointer in it means the pointer is idle, not missing.",
      schema(JSON::object({
                 {"dx", property("number", "Dx")},
                 {"dy", property("number", "Dy")},
                 {"step", property("number", "Step", JSON(10))},
                 {"gap_ms", property("integer", "Gap Ms", JSON(80))},
             }),
             {"dx", "dy"}),
      [&engine](const Args& args) { return nudgeMouse(engine, args); },
  };
}

}  // namespace

std::vector<Tool> mouseTools(Engine& engine) {
  return {moveMouseTool(engine), nudgeMouseTool(engine)};
}

}  // namespace corvane
