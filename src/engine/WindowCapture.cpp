#include "engine/WindowCapture.hpp"

#include <cmath>
#include <vector>

#include "engine/Permissions.hpp"
#include "engine/ShotFile.hpp"
#include "keys/Config.hpp"
#include "base/ToolError.hpp"
#include "platform/CaptureArea.hpp"
#include "platform/CaptureSizing.hpp"
#include "platform/Png.hpp"
#include "text/Format.hpp"

namespace corvane {
namespace {

// A value as the capture command and the messages take it: truncated toward zero. Values
// beyond the 64-bit range are printed whole rather than converted to an integer type, which
// could not hold them; adding 0.0 turns a -0 into 0.
std::string truncated(double value) { return text::fixed0(std::trunc(value) + 0.0); }

std::string rectText(const Rect& r) {
  return truncated(r.x) + "," + truncated(r.y) + " " + truncated(r.width) + "x" +
         truncated(r.height);
}

static_assert(CAPTURE_MAX_EDGE_LEAST == MIN_CAPTURE_EDGE);

ToolError overByteLimit(std::uint64_t maxBytes) {
  return ToolError("The capture cannot fit CORVANE_MCP_CAPTURE_MAX_BYTES=" + std::to_string(maxBytes) +
                   ": even scaled down to " + std::to_string(MIN_CAPTURE_EDGE) +
                   " pixels on its longest side, its PNG is larger. Raise "
                   "CORVANE_MCP_CAPTURE_MAX_BYTES in the AI app's entry for this server, or remove "
                   "it.");
}

ToolError offScreen(const Rect& screenRect) {
  return ToolError("The window's screen region " + rectText(screenRect) +
                   " lies entirely off screen, so there is nothing to capture; move the window "
                   "onto a screen and try again.");
}

}  // namespace

WindowShot WindowCapture::captureWindow(const WindowEntry& entry,
                                        const std::optional<Rect>& region) const {
  Platform& platform = context_.platform();
  if (!platform.capture().screenCaptureGranted()) {
    throw ToolError(
        "Screen Recording is not granted, so the window cannot be captured. System Settings > "
        "Privacy & Security > Screen & System Audio Recording: enable '" +
        grantHolderName(responsibleApp(platform)) +
        "'. Call check_access(prompt=True) to make macOS add it to that list. THEN RESTART the AI "
        "app that launched this server: unlike Accessibility, a Screen Recording grant does not "
        "reach a process that is already running, so this will keep reporting not-granted until "
        "the server is relaunched. Every other tool here works without this grant.");
  }

  const Rect frame = windows_.windowFrame(entry);
  const Rect whole{0, 0, frame.width, frame.height};
  Rect captured = whole;
  if (region) {
    // The window's rectangle first, so a region at -0 still reports its origin as 0.
    captured = intersection(whole, *region);
    // Written so that a NaN counts as too small.
    if (!(captured.width >= 1 && captured.height >= 1)) {
      throw ToolError("region " + rectText(*region) + " does not overlap the window, which is " +
                      truncated(frame.width) + "x" + truncated(frame.height) +
                      " points. region is window-relative: 0,0 is the window's top-left.");
    }
  }
  // What the capture command is given: whole points, and only what the screens show, since no
  // backend can grab anything else. A platform that lists no screens is left to judge alone.
  const Rect asked = wholePoints(
      Rect{frame.x + captured.x, frame.y + captured.y, captured.width, captured.height});
  const std::vector<Screen> screens = platform.windowServer().screens();
  const Rect screenRect = screens.empty() ? asked : onScreens(asked, screens);
  if (!(screenRect.width >= 1 && screenRect.height >= 1)) throw offScreen(asked);

  const CaptureLimits limits{context_.settings().captureMaxEdge, context_.settings().captureMaxBytes};
  const ShotFile file(platform.capture().temporaryDirectory());
  const CaptureResult result = platform.capture().captureRect(screenRect, file.path(), limits);
  std::optional<std::string> png = result.status == 0 ? file.read() : std::nullopt;
  if (!png || png->empty()) {
    if (result.failure == CaptureFailure::offScreen) throw offScreen(asked);
    if (result.failure == CaptureFailure::overLimit) throw overByteLimit(limits.maxBytes);
    if (result.failure == CaptureFailure::diskFull || file.diskNearlyFull()) {
      throw ToolError(diskFullMessage(platform.capture().temporaryDirectory()));
    }
    throw ToolError(platform.capture().commandName() + " failed (status " +
                    std::to_string(result.status) + ") for the region " + rectText(screenRect) +
                    ". If the window has just been closed or minimized, call list_windows again.");
  }
  const auto unreadable = [&] {
    return ToolError(platform.capture().commandName() + " produced " + std::to_string(png->size()) +
                     " bytes that are not a readable PNG.");
  };
  // A PNG the backend encoded itself is known to be whole; a command's is proven by decoding.
  std::optional<PixelSize> size = result.encoded ? result.encoded : readPngSize(*png);
  if (!size) throw unreadable();
  if (!result.encoded && !fitsLimits(*size, png->size(), limits)) {
    std::optional<RgbImage> image = decodePngRgb(*png);
    if (!image) throw unreadable();
    std::optional<SizedPng> sized =
        encodeWithinLimits(image->size.width, image->size.height, image->rgb, limits);
    if (!sized) throw overByteLimit(limits.maxBytes);
    *png = std::move(sized->png);
    size.emplace(sized->size);
  }

  // The numbers describe the pixels: the rectangle the image really shows, back in window points,
  // and its pixels per point, so that pixels divided by the scale plus the origin land exactly.
  const Rect shown = result.shown.width >= 1 && result.shown.height >= 1 ? result.shown : screenRect;
  WindowShot shot;
  shot.pixelWidth = size->width;
  shot.pixelHeight = size->height;
  shot.scale = size->width / shown.width;
  shot.region = Rect{shown.x - frame.x + 0.0, shown.y - frame.y + 0.0, shown.width, shown.height};
  shot.windowSize = frame.size();
  shot.png = std::move(*png);
  return shot;
}

double WindowCapture::displayScale(const Rect& rect) const {
  // The platform lists screens in top-left global points already, the primary first.
  const std::vector<Screen> screens = context_.platform().windowServer().screens();
  const Screen* winner = nullptr;
  double largest = 0;
  for (const Screen& screen : screens) {
    const Rect common = intersection(screen.frame, rect);
    const double area = common.width * common.height;
    if (area > largest) {
      largest = area;
      winner = &screen;
    }
  }
  return winner && winner->scale > 0 ? winner->scale : 1.0;
}

}  // namespace corvane
