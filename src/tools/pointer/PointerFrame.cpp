#include "tools/pointer/PointerFrame.hpp"

#include "engine/PointOwner.hpp"

namespace corvane {

PointerCommand beginPointerCommand(Engine& engine) {
  PointerCommand command{engine.target(), std::nullopt, ""};
  const WindowEntry& window = *command.window;
  command.mode = engine.mouseMode().setMouseMode(window, true, MOUSE_MODE_ATTEMPTS);
  if (command.mode == false) {
    throw ToolError(window.app +
                    " did not enter mouse mode, so mouse events would be dropped silently. Its "
                    "window has to be key for the chord to register - check that no system dialog "
                    "has taken focus, then try again.");
  }
  command.notes = engine.mouseMode().calibrationNotes(*command.window);
  return command;
}

void requireShows(Engine& engine, const WindowEntry& window, Point at, Point given) {
  requirePointShows(engine.context(), engine.windows(), window, at, given);
}

void requireCentreShows(Engine& engine, const WindowEntry& window) {
  const Rect frame = engine.windows().windowFrame(window);
  requireShows(engine, window, frame.centre(), {frame.width * 0.5, frame.height * 0.5});
}

std::string finishPointerCommand(Engine& engine, const PointerCommand& command,
                                 const std::string& sentence) {
  const WindowEntry& window = *command.window;
  std::string notes = command.notes;
  if (command.mode == true && engine.mouseMode().mouseModeState(window, MOUSE_MODE_SETTLE) == false) {
    notes =
        " WARNING: mouse mode switched off while this command ran, so some or all of it was "
        "dropped. Something took focus from the window - a system permission dialog will do it. "
        "Run the command again.";
  }
  return sentence + engine.focuser().focusNote(window) + notes;
}

}  // namespace corvane
