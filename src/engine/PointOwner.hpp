#pragma once
// Whether a global point shows the window input is meant for. A point under another window (one
// stacked above, or a neighbour when the point lies outside the window) would hand a press or a
// scroll to that window, so the call is refused before anything is sent.

#include "engine/EngineContext.hpp"
#include "engine/WindowEntry.hpp"
#include "engine/WindowTable.hpp"

namespace corvane {

// ToolError "The point (x, y) of <app> is covered by <other app> (<title>); nothing was sent."
// when `global` shows another window; a sentence saying it shows no window when it lies outside
// the window over none. `given` is the point as the caller gave it, for the message. Nothing is
// refused where the desktop cannot tell what a point shows.
void requirePointShows(const EngineContext& context, const WindowTable& windows,
                       const WindowEntry& entry, Point global, Point given);

}  // namespace corvane
