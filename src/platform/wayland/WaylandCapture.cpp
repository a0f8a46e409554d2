#include "platform/wayland/WaylandCapture.hpp"

#include <cerrno>

#include "base/CaptureFileWrite.hpp"
#include "os/SystemProcess.hpp"
#include "platform/CaptureArea.hpp"
#include "platform/CaptureSizing.hpp"
#include "platform/CaptureStatus.hpp"
#include "platform/wayland/WaylandScreencopy.hpp"
#include "platform/wayland/WaylandWindowServer.hpp"

namespace corvane::wayland {

std::string WaylandCapture::temporaryDirectory() { return os::temporaryDirectory(); }

CaptureResult WaylandCapture::captureRect(const Rect& rect, const std::string& path,
                                          const CaptureLimits& limits) {
  const Rect asked = wholePoints(rect);
  WaylandSession* session = desktop_.session();
  if (!session || !desktop_.alive()) {
    return {CaptureStatus::noServer, asked, CaptureFailure::unknown, std::nullopt};
  }
  session->connection().pump();
  // One output is copied: the one that shows most of the rectangle, and of it only what it
  // shows (a window across two outputs is captured on the one that holds most of it).
  const WaylandOutput* output = session->outputs().under(asked);
  const Rect visible = output ? onScreens(asked, {Screen{output->frame(), double(output->scale)}})
                              : Rect{asked.x, asked.y, 0, 0};
  auto failed = [&](int status, CaptureFailure why = CaptureFailure::unknown) {
    return CaptureResult{status, visible, why, std::nullopt};
  };
  if (!output || visible.width < 1 || visible.height < 1) {
    return failed(CaptureStatus::offScreen, CaptureFailure::offScreen);
  }
  const Rect frame = output->frame();
  const Rect local{visible.x - frame.x, visible.y - frame.y, visible.width, visible.height};
  const auto pixels = copyRegion(session->connection(), session->screencopy(), session->shm(),
                                 output->output, local);
  if (!pixels) return failed(desktop_.alive() ? CaptureStatus::grabFailed : CaptureStatus::noServer);
  std::optional<SizedPng> sized;
  try {
    sized = encodeWithinLimits(pixels->width, pixels->height, pixels->rgb, limits);
  } catch (const std::exception&) {
    return failed(CaptureStatus::encodeFailed);
  }
  if (!sized) return failed(CaptureStatus::encodeFailed, CaptureFailure::overLimit);
  if (const int error = writeCaptureFile(path, sized->png); error != 0) {
    const bool full = error == ENOSPC || error == EDQUOT;
    return failed(CaptureStatus::writeFailed, full ? CaptureFailure::diskFull : CaptureFailure::unknown);
  }
  return {CaptureStatus::ok, visible, CaptureFailure::unknown, sized->size};
}

}  // namespace corvane::wayland
