#include "tools/pointer/MouseModeTool.hpp"

#include "tools/pointer/PointerArgs.hpp"
#include "tools/pointer/PointerFrame.hpp"
#include "mcp/Schema.hpp"

namespace corvane {
namespace {

ToolResult mouseMode(Engine& engine, const Args& args) {
  const std::string turn = lowerWord(args, "turn", "read");
  if (turn != "read" && turn != "on" && turn != "off") {
    throw ToolError("turn must be 'read', 'on', or 'off'.");
  }
  const WindowRef window = engine.target();
  const std::optional<bool> state =
      turn == "read" ? engine.mouseMode().mouseModeState(*window, MOUSE_MODE_SETTLE)
                     : engine.mouseMode().setMouseMode(*window, turn == "on", MOUSE_MODE_ATTEMPTS);
  if (!state) {
    return window->app + " does not report a mouse mode (this is read from Corvane's title bar).";
  }
  return "Mouse mode is " + std::string(*state ? "ON" : "OFF") + " in " + window->app +
         engine.focuser().focusNote(*window);
}

Tool mouseModeTool(Engine& engine) {
  return Tool{
      "mouse_mode",
      "Read or set the selected window's mouse mode (Corvane's ctrl+option mode).\n"
      "\n"
      "turn is 'read', 'on', or 'off'. The mode is a toggle the app also clears by itself\n"
      "whenever its window loses key focus - a macOS permission dialog is enough - so it is\n"
      "worth reading before a run rather than assuming. The mouse tools do this for\n"
      "themselves on every call; this is for checking by hand.\n"
      "\n"
      "Reading it moves the real Mac cursor into the window first, and has to. Corvane\n"
      "hides the title bar in mouse mode, but it also hides it whenever the cursor\n"
      "is outside the window - so the only informative state is cursor inside: title bar\n"
      "shown means mouse mode is OFF, title bar hidden means it is ON.",
      schema(JSON::object({{"turn", property("string", "Turn", JSON("read"))}})),
      [&engine](const Args& args) { return mouseMode(engine, args); },
  };
}

}  // namespace

std::vector<Tool> mouseModeTools(Engine& engine) {
  return {mouseModeTool(engine)};
}

}  // namespace corvane
