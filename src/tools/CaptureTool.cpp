#include "tools/CaptureTool.hpp"

#include <optional>
#include <vector>

#include "mcp/Schema.hpp"
#include "text/Base64.hpp"
#include "text/Format.hpp"
#include "tools/pointer/PointerFrame.hpp"

namespace corvane {
namespace {

constexpr const char* DESCRIPTION =
    "Capture the selected window as a PNG, with mouse mode guaranteed to be on.\n"
    "\n"
    "This is the one tool here that looks at anything, and it exists because a relative\n"
    "pointer cannot be driven without eyes: aiming it is a loop of move, capture, correct.\n"
    "Capture after every movement rather than moving several times and capturing once -\n"
    "iOS hides the pointer a few seconds after it stops, so a capture that trails its\n"
    "movement shows an empty screen and proves nothing.\n"
    "\n"
    "Mouse mode is turned on first, exactly as the mouse tools do it, so a capture can\n"
    "never come from a window that was not forwarding input. That makes 'no pointer in\n"
    "the image' mean something: the pointer is idle or offscreen, not that the mode was\n"
    "off the whole time.\n"
    "\n"
    "The captured rectangle comes from the same window geometry nudge_mouse clamps to,\n"
    "so pixels measured here and pixels aimed at there are the same coordinate space.\n"
    "Pass region as [x, y, width, height] in window-relative points to capture part of\n"
    "the window - worth doing in a tight aiming loop, where a full window per iteration\n"
    "is mostly pixels you already know.\n"
    "\n"
    "What is captured is the screen where the window is, so anything in front of it is\n"
    "in the image. Mouse mode needs the window to be key, which keeps it in front in\n"
    "practice, but a system dialog that steals focus will appear here rather than being\n"
    "excluded.\n"
    "\n"
    "The reply reports the capture scale: pixels per window point, which is the display's\n"
    "backing scale. It is 2 on a Retina panel and 1 on most external monitors, so the\n"
    "same window captures at two different sizes depending only on which screen it has\n"
    "been dragged to. Divide image pixels by that scale before using them as window\n"
    "points, and read it from every capture rather than storing it.";

JSON regionSchema() {
  return JSON::object({
      {"anyOf", JSON::array({JSON::object({{"type", "array"},
                                           {"items", JSON::object({{"type", "number"}})}}),
                             JSON::object({{"type", "null"}})})},
      {"default", nullptr},
      {"title", "Region"},
  });
}

// The region from the raw argument: anything but an array (null included) means the whole
// window, so a client that sends a text by mistake still gets a capture.
std::optional<Rect> readRegion(const Args& args) {
  const auto found = args.raw().find("region");
  if (found == args.raw().end() || !found->second.isArray()) return std::nullopt;
  const JSON::Array& items = found->second.asArray();
  std::vector<double> numbers;
  for (const JSON& item : items) {
    if (item.isNumber()) numbers.push_back(item.asNumber());
  }
  if (items.size() != 4 || numbers.size() != 4) {
    throw ToolError("region must be [x, y, width, height] in window-relative points.");
  }
  // Written so that a NaN, which only a caller inside the program can pass, is refused too.
  if (!(numbers[2] >= 1 && numbers[3] >= 1)) {
    throw ToolError("region width and height must be at least 1.");
  }
  return Rect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::string captureSentence(const WindowShot& shot, bool regionGiven, const std::string& app) {
  using text::fixed0;
  const Rect& r = shot.region;
  const std::string origin = "(" + fixed0(r.x) + ", " + fixed0(r.y) + ")";
  std::string sentence = "Captured " + fixed0(r.width) + "x" + fixed0(r.height) + " points at " +
                         origin;
  if (regionGiven) {
    sentence += " of the window's " + fixed0(shot.windowSize.width) + "x" +
                fixed0(shot.windowSize.height) + " points";
  }
  sentence += " in " + app + ", as a " + std::to_string(shot.pixelWidth) + "x" +
              std::to_string(shot.pixelHeight) + " PNG. Capture scale is " +
              text::twoDecimals(shot.scale) +
              " pixels per window point: divide image pixels by it to get window points, and add " +
              origin + " to reach window coordinates. Mouse mode was on for this capture.";
  return sentence;
}

ToolResult captureWindow(Engine& engine, const Args& args) {
  const std::optional<Rect> region = readRegion(args);
  const PointerCommand command = beginPointerCommand(engine);
  const WindowEntry& window = *command.window;
  const WindowShot shot = engine.capture().captureWindow(window, region);

  const std::string text =
      finishPointerCommand(engine, command, captureSentence(shot, region.has_value(), window.app));
  engine.log("capture_window " + window.app + " " + std::to_string(shot.pixelWidth) + "x" +
             std::to_string(shot.pixelHeight) + " scale=" + text::shortestFloat(shot.scale) +
             " bytes=" + std::to_string(shot.png.size()));
  return ToolResult(text, ToolImage{"image/png", text::base64Encode(shot.png)});
}


Tool captureWindowTool(Engine& engine) {
  return Tool{
      "capture_window",
      DESCRIPTION,
      schema(JSON::object({{"region", regionSchema()}})),
      [&engine](const Args& args) -> ToolResult { return captureWindow(engine, args); },
  };
}

}  // namespace

std::vector<Tool> captureTools(Engine& engine) {
  return {captureWindowTool(engine)};
}

}  // namespace corvane
