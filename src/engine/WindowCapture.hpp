#pragma once
// Capturing a window, or a rectangle of it, as the screen shows it: the screen rectangle the
// window's frame occupies goes to the platform's capture command, whose PNG comes back as it
// was written, with the scale that turns its pixels back into window points.
//
// Each capture uses its own temporary file, removed before the call returns; nothing is kept
// between captures. Failures meant for the AI app are ToolError; a capture command that cannot
// be started at all is the platform's std::system_error, passed on unchanged.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/EngineContext.hpp"
#include "engine/WindowEntry.hpp"
#include "engine/WindowTable.hpp"
#include "platform/Geometry.hpp"

namespace corvane {

struct WindowShot {
  std::string png;  // the file's bytes, as the capture command wrote them
  std::uint32_t pixelWidth = 0;
  std::uint32_t pixelHeight = 0;
  double scale = 1.0;  // image pixels per window point
  Rect region{};       // the captured part, window-relative (0,0 is the window's top-left)
  Size windowSize{};   // the window's size at capture time
};

class WindowCapture {
 public:
  WindowCapture(const EngineContext& context, const WindowTable& windows)
      : context_(context), windows_(windows) {}

  // The whole window, or the part of `region` (window-relative points) that lies in it. Needs
  // the Screen Recording grant; a region that leaves less than 1 x 1 point is refused.
  WindowShot captureWindow(const WindowEntry& entry, const std::optional<Rect>& region) const;

  // The backing scale of the screen that shows the largest part of `rect` (global display
  // points); ties go to the screen listed first, and 1.0 when no screen shows any of it or the
  // winner reports no usable scale.
  double displayScale(const Rect& rect) const;

 private:
  const EngineContext& context_;
  const WindowTable& windows_;
};

}  // namespace corvane
