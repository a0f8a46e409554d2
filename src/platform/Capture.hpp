#pragma once
// Screen capture: the Screen Recording grant and a capture of a screen rectangle to a PNG file.

#include <string>

#include "platform/Geometry.hpp"

namespace corvane {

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
  // command takes them) at the scale of the screen under it, to a PNG file at `path`, and
  // returns the capture command's exit status. On failure nothing, or nothing usable, is
  // written: callers check the status, the file and its bytes. Throws std::system_error when
  // the command cannot be started at all.
  virtual int captureRect(const Rect& rect, const std::string& path) = 0;
  // What the capture failure messages call the capture ("screencapture", the command's name).
  virtual std::string commandName() { return "screencapture"; }
};

}  // namespace corvane
