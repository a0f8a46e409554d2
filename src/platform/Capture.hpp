#pragma once
// Screen capture: the Screen Recording grant and a capture of a screen rectangle to a PNG file.

#include <optional>
#include <string>

#include "platform/CaptureSizing.hpp"
#include "platform/Geometry.hpp"

namespace corvane {

// Why a capture left no image, when the backend can tell.
enum class CaptureFailure {
  unknown,    // only the exit status says anything
  offScreen,  // no part of the rectangle is on a screen
  diskFull,   // the file could not be written for want of space
  overLimit,  // even the smallest image allowed is larger than the byte limit
};

struct CaptureResult {
  int status = 0;  // the capture command's exit status: 0 when it wrote an image
  // The screen rectangle the image shows, in whole global display points: the one asked for,
  // truncated, or the part of it the backend could grab. Meaningful when status is 0.
  Rect shown{};
  CaptureFailure failure = CaptureFailure::unknown;  // when status is not 0
  // Set by a backend that encoded the PNG itself (within the limits it was given): the image's
  // size, known without decoding the file again.
  std::optional<PixelSize> encoded;
};

class Capture {
 public:
  virtual ~Capture() = default;
  // Whether this process may capture the screen; asks nothing of the user.
  virtual bool screenCaptureGranted() = 0;
  // Asks the system to request the grant from the user. The outcome is learnt by asking
  // screenCaptureGranted() again.
  virtual void requestScreenCapture() = 0;

  // The per-user directory for temporary files, ending with "/".
  virtual std::string temporaryDirectory() = 0;

  // Captures `rect` (global display points; each value truncated toward zero, as the capture
  // command takes them) at the scale of the screen under it, to a PNG file at `path`, which
  // exists already, empty. A backend that can grab only part of the rectangle (the part on the
  // screen) captures that part and says so in `shown`. On failure nothing, or nothing usable, is
  // written: callers check the status, the file and its bytes. Throws std::system_error when the
  // command cannot be started at all. A backend that encodes the image itself keeps it within
  // `limits` and says so in `encoded`; one that runs a command may leave them to the caller.
  virtual CaptureResult captureRect(const Rect& rect, const std::string& path,
                                    const CaptureLimits& limits) = 0;
  // What the capture failure messages call the capture ("screencapture", the command's name).
  virtual std::string commandName() { return "screencapture"; }
};

}  // namespace corvane
