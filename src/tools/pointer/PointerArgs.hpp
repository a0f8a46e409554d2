#pragma once
// Argument rules the pointer tools share: coordinates that must be finite, the step size of
// relative movement, millisecond pauses pinned into a range, and the refusal of a point whose
// distance from the last pointer position no event field can carry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.hpp"
#include "mcp/Tool.hpp"

namespace corvane {

// A coordinate; ToolError when it is absent (required) or not a finite number.
double requiredCoordinate(const Args& args, std::string_view name);
std::optional<double> optCoordinate(const Args& args, std::string_view name);

// What the server used in place of what was asked ("hold_ms 5000 shortened to 2000"), one
// phrase each, for the answer to say.
using Adjustments = std::vector<std::string>;

// " (first; second)", or nothing when nothing was changed.
std::string adjustmentText(const Adjustments& adjustments);

// The largest units per move event: `fallback` when absent, then pinned into 1..100. ToolError
// for a NaN, which no step count can be computed from. A pinned value is added to `changed`.
double stepArgument(const Args& args, double fallback, Adjustments* changed = nullptr);

// Milliseconds as seconds: `fallbackMs` when absent, below 1 none, above `maxMs` the maximum.
// A value given and changed is added to `changed`.
double pauseMs(const Args& args, std::string_view name, std::int64_t fallbackMs,
               std::int64_t maxMs, Adjustments* changed = nullptr);

// Trimmed of blanks, lowercased, `fallback` when that leaves nothing.
std::string lowerWord(const Args& args, std::string_view name, std::string_view fallback);

// The farthest a global point may lie from the origin on either axis. Any two points within it
// are less than 2^63 apart, so a movement between them always fits a delta field.
inline constexpr double MAX_POINT = 1e18;

// ToolError naming x or y when the move to `point` would need a delta field beyond 64 bits from
// the last position, or when the point lies beyond MAX_POINT, where no movement could be sent
// to it from everywhere and remembering it would strand every later move.
void requireMovable(const Engine& engine, Point point);

}  // namespace corvane
