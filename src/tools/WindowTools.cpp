#include "tools/WindowTools.hpp"

#include <charconv>
#include <optional>

#include "mcp/Schema.hpp"

namespace corvane {
namespace {

// The number of an id as a signed decimal integer reads it: an optional sign, then digits only.
std::optional<std::int64_t> idNumber(std::string_view id) {
  if (!id.starts_with('w')) return std::nullopt;
  std::string_view digits = id.substr(1);
  // from_chars reads a "-" but not a "+", and nothing may follow a sign but digits.
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    if (digits.starts_with('-')) return std::nullopt;
  }
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// The id names a window this process could have listed: w1 up to the last one issued.
bool issued(const Engine& engine, std::string_view id) {
  const auto n = idNumber(id);
  return n && *n >= 1 && *n < engine.windows().nextId();
}

JSON optionalBool(const std::optional<bool>& value) { return value ? JSON(*value) : JSON(); }

std::string optionalBoolText(const std::optional<bool>& value) {
  return value ? (*value ? "true" : "false") : "nil";
}

ToolResult selectWindow(Engine& engine, const Args& args) {
  const std::string windowId = args.string("window_id", "");
  const std::string app = args.string("app", "");
  const std::string titleContains = args.string("title_contains", "");
  engine.trust().requireTrust(true);

  ListedWindow chosen;
  if (!windowId.empty()) {
    if (!issued(engine, windowId)) {
      throw ToolError("No window id '" + windowId +
                      "' has been issued in this session, so it does not refer to anything. Call "
                      "list_windows and use an id from its output - ids are positions in that "
                      "listing, not names, so they cannot be guessed.");
    }
    WindowRef entry = engine.windows().entry(windowId);
    if (!entry) {
      engine.windows().scan("");  // the table may lag behind the desktop; a full listing brings it up to date
      entry = engine.windows().entry(windowId);
    }
    if (!entry || !engine.windows().alive(*entry)) {
      throw ToolError("Window id '" + windowId +
                      "' has closed since it was listed. Call list_windows again.");
    }
    chosen = {windowId, entry};
  } else if (!app.empty()) {
    chosen = engine.windows().find(app, titleContains);  // just listed, so not tested for life again
  } else {
    throw ToolError("Give window_id, or app (and optionally title_contains).");
  }

  const WindowEntry& entry = *chosen.entry;
  engine.select(chosen.entry);
  engine.log("selected " + chosen.id + ": " + entry.app + " - " + entry.title +
             " (focus_confirmed=" + optionalBoolText(entry.focusConfirmed) + ")");

  JSON result = engine.describe(chosen.id, chosen.entry);
  result.set("focus_confirmed", optionalBool(entry.focusConfirmed));
  const auto mouseMode = engine.mouseMode().mouseModeState(entry, MOUSE_MODE_SETTLE);
  result.set("mouse_mode", optionalBool(mouseMode));
  if (mouseMode == false) {
    result.set("mouse_mode_next_step",
               "The activation chord did not take, so mouse input will be accepted and do "
               "nothing. Its window must be key when the chord is tapped - check that no dialog "
               "has focus, then call mouse_mode(turn='on').");
  }
  return result;
}

ToolResult releaseWindow(Engine& engine) {
  const WindowRef released = engine.selected();
  if (!released) return "No window was selected.";
  const std::string label = released->app + " (" +
                            (released->title.empty() ? std::string("untitled") : released->title) +
                            ")";
  const bool wasChorded = engine.mouseMode().chorded() == released;
  engine.mouseMode().chordLeave();
  engine.clearSelection();
  engine.log("released " + label);
  return "Released " + label +
         (wasChorded ? "; activation chord sent again." : "; no activation chord was active.");
}


Tool listWindowsTool(Engine& engine) {
  return Tool{
      "list_windows",
      "List open windows of regular apps, each with an id to pass to select_window.\n\napp_filter "
      "optionally narrows by app name or bundle id substring.",
      schema(JSON::object({{"app_filter", property("string", "App Filter", JSON(""))}})),
      [&engine](const Args& args) -> ToolResult {
        const std::string filter = args.string("app_filter", "");
        engine.trust().requireTrust(true);
        JSON::Array windows;
        for (const ListedWindow& window : engine.windows().scan(filter)) {
          windows.push_back(engine.describe(window.id, window.entry));
        }
        return JSON(std::move(windows));
      },
  };
}

Tool selectWindowTool(Engine& engine) {
  return Tool{
      "select_window",
      "Choose the window that keystrokes go to.\n\nPass a window_id from list_windows, or app "
      "(name/bundle id) plus an optional title substring.\nThe window is brought to the front "
      "immediately.",
      schema(JSON::object({
          {"window_id", property("string", "Window Id", JSON(""))},
          {"app", property("string", "App", JSON(""))},
          {"title_contains", property("string", "Title Contains", JSON(""))},
      })),
      [&engine](const Args& args) { return selectWindow(engine, args); },
  };
}

Tool releaseWindowTool(Engine& engine) {
  return Tool{
      "release_window",
      "Stop targeting the current window and undo what activating it changed.\n\nTaps the "
      "activation chord again (ctrl+option by default), so a mirror window left\nborderless gets "
      "its title bar back. Call it when you are finished driving a window;\nselecting a different "
      "window does this for you.",
      schema(JSON::object()),
      [&engine](const Args&) { return releaseWindow(engine); },
  };
}

}  // namespace

std::vector<Tool> windowTools(Engine& engine) {
  return {listWindowsTool(engine), selectWindowTool(engine), releaseWindowTool(engine)};
}

}  // namespace corvane
