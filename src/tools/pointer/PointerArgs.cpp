#include "tools/pointer/PointerArgs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "text/Format.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

constexpr double MIN_STEP = 1;
constexpr double MAX_STEP = 100;

double finite(double value, std::string_view name) {
  if (!std::isfinite(value)) {
    throw ToolError("Argument '" + std::string(name) + "' must be a finite number.");
  }
  return value;
}

void requireDelta(double from, double to, std::string_view name) {
  if (deltaField(to - from)) return;
  throw ToolError("Argument '" + std::string(name) + "' is too far from the pointer's last " +
                  "position (" + text::fixed0(from) + ") to send as a movement.");
}

void requireWithinReach(double value, std::string_view name) {
  if (std::fabs(value) <= MAX_POINT) return;
  char shown[32];
  std::snprintf(shown, sizeof shown, "%g", value);
  throw ToolError("Argument '" + std::string(name) + "' (" + shown +
                  ") is too far away for a pointer movement to carry; points must lie between "
                  "-1e18 and 1e18.");
}

}  // namespace

double requiredCoordinate(const Args& args, std::string_view name) {
  return finite(args.requiredDouble(name), name);
}

std::optional<double> optCoordinate(const Args& args, std::string_view name) {
  const std::optional<double> value = args.optDouble(name);
  if (value) finite(*value, name);
  return value;
}

std::string adjustmentText(const Adjustments& adjustments) {
  if (adjustments.empty()) return "";
  std::string text = " (";
  for (std::size_t i = 0; i < adjustments.size(); ++i) {
    if (i > 0) text += "; ";
    text += adjustments[i];
  }
  return text + ")";
}

double stepArgument(const Args& args, double fallback, Adjustments* changed) {
  const double step = args.optDouble("step").value_or(fallback);
  if (std::isnan(step)) throw ToolError("Argument 'step' must be a finite number.");
  const double used = step <= MIN_STEP ? MIN_STEP : std::min(step, MAX_STEP);
  if (changed && used != step) {
    changed->push_back("step " + text::twoDecimals(step) + (used > step ? " raised" : " lowered") +
                       " to " + text::twoDecimals(used));
  }
  return used;
}

double pauseMs(const Args& args, std::string_view name, std::int64_t fallbackMs,
               std::int64_t maxMs, Adjustments* changed) {
  const std::int64_t ms = args.optInt(name).value_or(fallbackMs);
  const std::int64_t used = ms < 1 ? 0 : std::min(ms, maxMs);
  if (changed && used != ms) {
    changed->push_back(std::string(name) + " " + std::to_string(ms) +
                       (used > ms ? " taken as " : " shortened to ") + std::to_string(used));
  }
  return static_cast<double>(used) / 1000;
}

std::string lowerWord(const Args& args, std::string_view name, std::string_view fallback) {
  std::string word = text::toLower(text::trimBlanks(args.string(name, fallback)));
  return word.empty() ? std::string(fallback) : word;
}

void requireMovable(const Engine& engine, Point point) {
  if (const std::optional<Point>& last = engine.pointer().lastMouse()) {
    requireDelta(last->x, point.x, "x");
    requireDelta(last->y, point.y, "y");
  }
  // Also for a first move, which carries no delta fields itself but becomes the base of the next.
  requireWithinReach(point.x, "x");
  requireWithinReach(point.y, "y");
}

}  // namespace corvane
