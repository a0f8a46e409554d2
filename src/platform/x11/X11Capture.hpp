#pragma once
// Capture in this process: the screen rectangle read from the server (through one MIT-SHM
// segment, kept while the size stays the same; XGetImage without the extension), turned from
// the server's BGRX into RGBA and written as PNG.

#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Capture.hpp"
#include "platform/CaptureStatus.hpp"
#include "platform/PixelRows.hpp"
#include "platform/x11/X11Connection.hpp"

namespace corvane::x11 {

class X11Capture final : public Capture {
 public:
  explicit X11Capture(X11Connection& x) : x_(x) {}
  ~X11Capture() override;
  X11Capture(const X11Capture&) = delete;
  X11Capture& operator=(const X11Capture&) = delete;

  // X has no Screen Recording grant: any client may read the screen.
  bool screenCaptureGranted() override { return true; }
  void requestScreenCapture() override {}
  std::string temporaryDirectory() override;
  CaptureResult captureRect(const Rect& rect, const std::string& path,
                            const CaptureLimits& limits) override;
  std::string commandName() override { return "the X11 capture"; }

  // The RGBA pixels of the rectangle (already on the screen), or none.
  std::optional<std::vector<std::uint8_t>> grab(int x, int y, unsigned width, unsigned height);

 private:
  XImage* sharedImage(unsigned width, unsigned height);
  void releaseShared();

  X11Connection& x_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool shmBroken_ = false;
};

}  // namespace corvane::x11
