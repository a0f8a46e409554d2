#pragma once
// Screen capture through the system's screencapture command, and the Screen Recording grant.

#include "platform/Capture.hpp"

namespace corvane::macos {

class MacCapture final : public Capture {
 public:
  bool screenCaptureGranted() override;
  void requestScreenCapture() override;
  std::string temporaryDirectory() override;
  CaptureResult captureRect(const Rect& rect, const std::string& path,
                            const CaptureLimits& limits) override;
};

}  // namespace corvane::macos
