#pragma once
// What every pointer command and the capture share: the target window with its mouse mode
// switched on (or a refusal when it cannot be), the calibration notes taken before anything is
// sent, and, once the command's own work is done, a second reading of the mode whose "off"
// replaces the notes with a warning.

#include <optional>
#include <string>

#include "engine/Engine.hpp"
#include "mcp/Tool.hpp"

namespace corvane {

struct PointerCommand {
  WindowRef window;
  std::optional<bool> mode;  // as switched on: on, or no reading for a window without the chord
  std::string notes;
};

// The target window, its mode switched on, the notes. Throws ToolError when there is no window
// to send to or the mode stays off.
PointerCommand beginPointerCommand(Engine& engine);

// Refuses, before anything is sent, a point `at` (global) that shows another window than the
// target; `given` is the point as the caller gave it.
void requireShows(Engine& engine, const WindowEntry& window, Point at, Point given);
// The same for the window's centre, where global-mode buttons and wheels act.
void requireCentreShows(Engine& engine, const WindowEntry& window);

// The result text: `sentence`, the focus note, then the notes, or the warning when the mode was
// found off after the command.
std::string finishPointerCommand(Engine& engine, const PointerCommand& command,
                                 const std::string& sentence);

}  // namespace corvane
