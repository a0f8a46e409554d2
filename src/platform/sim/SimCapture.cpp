// The simulated desktop's screen capture: a real PNG of the requested rectangle at the scale
// of the screen that shows most of it, drawn from the model (SimRender.hpp), or the failure the
// scenario scripts.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>

#include "base/CaptureFileWrite.hpp"
#include "base/Log.hpp"
#include "platform/CaptureArea.hpp"
#include "platform/CaptureSizing.hpp"
#include "os/SystemProcess.hpp"
#include "platform/sim/SimAdapters.hpp"
#include "platform/sim/SimRender.hpp"

namespace corvane::sim {
namespace {

// A 6K display at twice its points fits; anything bigger is refused like a failed capture.
constexpr double MAX_PIXELS = 64e6;

// Written as the capture command writes: never through a link or into anything but the file.
bool writeFile(const std::string& path, const std::string& bytes) {
  return writeCaptureFile(path, bytes) == 0;
}

}  // namespace

bool SimCapture::screenCaptureGranted() { return world_.enter().grants().screenRecording; }

void SimCapture::requestScreenCapture() { world_.enter().promptScreenRecording(); }

std::string SimCapture::temporaryDirectory() { return os::temporaryDirectory(); }

CaptureResult SimCapture::captureRect(const Rect& requested, const std::string& path,
                                      const CaptureLimits& limits) {
  SimWorld& world = world_.enter();
  // The capture command takes whole points, and grabs only what the screens show.
  const Rect asked = wholePoints(requested);
  const Rect rect = onScreens(asked, world.scenario().screens);
  JSON::Object line{{"x", journalNumber(asked.x)}, {"y", journalNumber(asked.y)},
                    {"w", journalNumber(asked.width)}, {"h", journalNumber(asked.height)},
                    {"path", JSON(path)}};
  auto finish = [&](int status, const char* result,
                    CaptureFailure failure = CaptureFailure::unknown,
                    std::optional<PixelSize> encoded = std::nullopt) {
    line["status"] = JSON(status);
    line["result"] = JSON(result);
    world.write("capture", std::move(line));
    return CaptureResult{status, rect, failure, encoded};
  };

  using O = CaptureScript::Outcome;
  switch (world.captureScript().outcome) {
    case O::cannotStart:
      finish(-1, "cannotStart");
      throw std::system_error(ENOENT, std::generic_category(), "cannot start the capture command");
    case O::exitStatus:
      return finish(world.captureScript().status, "exitStatus");
    case O::noFile:
      return finish(0, "noFile");
    case O::emptyFile:
      return finish(writeFile(path, "") ? 0 : 1, "emptyFile");
    case O::notPng:
      return finish(writeFile(path, "these bytes are not a PNG image\n") ? 0 : 1, "notPng");
    case O::diskFull:
      return finish(1, "diskFull", CaptureFailure::diskFull);
    case O::image:
      break;
  }

  if (rect.width < 1 || rect.height < 1) return finish(1, "off screen", CaptureFailure::offScreen);
  const Screen* under = nullptr;
  double best = 0;
  for (const auto& screen : world.scenario().screens) {
    const Rect common = intersection(screen.frame, rect);
    if (common.width * common.height > best) {
      best = common.width * common.height;
      under = &screen;
    }
  }
  if (!under) return finish(1, "off screen", CaptureFailure::offScreen);
  const double width = std::round(rect.width * under->scale);
  const double height = std::round(rect.height * under->scale);
  if (width < 1 || height < 1 || width * height > MAX_PIXELS) return finish(1, "too large");
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  std::optional<SizedPng> sized;
  try {
    sized = encodeWithinLimits(w, h, renderScreen(world, rect, w, h, under->scale), limits);
  } catch (const std::exception& e) {
    log(std::string("simulated capture failed: ") + e.what());
    return finish(1, "encoding failed");
  }
  if (!sized) return finish(1, "over the byte limit", CaptureFailure::overLimit);
  if (const int error = writeCaptureFile(path, sized->png); error != 0) {
    const bool full = error == ENOSPC || error == EDQUOT;
    return finish(1, "cannot write the file", full ? CaptureFailure::diskFull : CaptureFailure::unknown);
  }
  line["scale"] = JSON(under->scale);
  line["pixels"] = JSON::array({JSON(sized->size.width), JSON(sized->size.height)});
  return finish(0, "image", CaptureFailure::unknown, sized->size);
}

}  // namespace corvane::sim
