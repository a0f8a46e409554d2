#pragma once
// Capture in this process: the rectangle's part on one output copied by the compositor
// (screencopy) at the output's scale, then written as PNG like every capture made here.

#include "platform/Capture.hpp"
#include "platform/wayland/WaylandDesktop.hpp"

namespace corvane::wayland {

class WaylandCapture final : public Capture {
 public:
  explicit WaylandCapture(WaylandDesktop& desktop) : desktop_(desktop) {}

  // The compositor's screencopy protocol is the permission; there is no grant to ask for.
  bool screenCaptureGranted() override { return true; }
  void requestScreenCapture() override {}
  std::string temporaryDirectory() override;
  CaptureResult captureRect(const Rect& rect, const std::string& path,
                            const CaptureLimits& limits) override;
  std::string commandName() override { return "the Wayland capture"; }

 private:
  WaylandDesktop& desktop_;
};

}  // namespace corvane::wayland
