#include "platform/x11/X11Capture.hpp"

#include <X11/Xutil.h>

#include <cerrno>

#include "base/CaptureFileWrite.hpp"
#include "platform/CaptureArea.hpp"
#include "platform/CaptureSizing.hpp"
#include "os/SystemProcess.hpp"

namespace corvane::x11 {

X11Capture::~X11Capture() { releaseShared(); }

std::string X11Capture::temporaryDirectory() { return os::temporaryDirectory(); }

void X11Capture::releaseShared() {
  if (!image_) return;
  if (Display* d = x_.display()) XShmDetach(d, &segment_);
  XDestroyImage(image_);
  shmdt(segment_.shmaddr);
  image_ = nullptr;
  segment_ = {};
}

XImage* X11Capture::sharedImage(unsigned width, unsigned height) {
  Display* d = x_.display();
  if (!d || !x_.hasShm || shmBroken_) return nullptr;
  if (image_ && image_->width == int(width) && image_->height == int(height)) return image_;
  releaseShared();
  const int screen = DefaultScreen(d);
  XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap,
                                  nullptr, &segment_, width, height);
  if (!image) return nullptr;
  const int id = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height,
                        IPC_CREAT | 0600);
  if (id < 0) {
    XDestroyImage(image);
    shmBroken_ = true;
    return nullptr;
  }
  segment_.shmid = id;
  segment_.shmaddr = image->data = static_cast<char*>(shmat(id, nullptr, 0));
  segment_.readOnly = False;
  // Marked for removal at once: it goes when both sides detach, even if this process dies.
  shmctl(id, IPC_RMID, nullptr);
  x_.clearErrors();
  if (segment_.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(d, &segment_) || !x_.syncOk()) {
    // A remote server cannot see our memory; fall back to the plain request for good.
    if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    segment_ = {};
    shmBroken_ = true;
    return nullptr;
  }
  image_ = image;
  return image_;
}

std::optional<std::vector<std::uint8_t>> X11Capture::grab(int x, int y, unsigned width,
                                                          unsigned height) {
  Display* d = x_.display();
  if (!d) return std::nullopt;
  if (XImage* shared = sharedImage(width, height)) {
    x_.clearErrors();
    if (XShmGetImage(d, x_.root(), shared, x, y, AllPlanes) && x_.syncOk() &&
        shared->bits_per_pixel == 32) {
      return bgrxToRgb(reinterpret_cast<const std::uint8_t*>(shared->data), width, height,
                        static_cast<std::size_t>(shared->bytes_per_line));
    }
  }
  x_.clearErrors();
  XImage* image = XGetImage(d, x_.root(), x, y, width, height, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> rgb;
  if (image->bits_per_pixel == 32) {
    rgb = bgrxToRgb(reinterpret_cast<const std::uint8_t*>(image->data), width, height,
                      static_cast<std::size_t>(image->bytes_per_line));
  }
  XDestroyImage(image);
  return rgb;
}

CaptureResult X11Capture::captureRect(const Rect& rect, const std::string& path,
                                      const CaptureLimits& limits) {
  X11Connection::CallGuard guard(x_);
  Display* d = x_.display();
  // Whole points, truncated toward zero like the capture command; then clipped to the root
  // window, the only part of the screen the server can hand out.
  const Rect asked = wholePoints(rect);
  if (!d) return {CaptureStatus::noServer, asked, CaptureFailure::unknown, std::nullopt};
  const int screen = DefaultScreen(d);
  const Rect visible = onScreens(
      asked, {Screen{{0, 0, double(DisplayWidth(d, screen)), double(DisplayHeight(d, screen))}, 1}});
  auto failed = [&](int status, CaptureFailure why = CaptureFailure::unknown) {
    return CaptureResult{status, visible, why, std::nullopt};
  };
  if (visible.width < 1 || visible.height < 1) {
    return failed(CaptureStatus::offScreen, CaptureFailure::offScreen);
  }
  const auto width = static_cast<unsigned>(visible.width);
  const auto height = static_cast<unsigned>(visible.height);
  const auto rgb = grab(static_cast<int>(visible.x), static_cast<int>(visible.y), width, height);
  if (!rgb) return failed(x_.alive() ? CaptureStatus::grabFailed : CaptureStatus::noServer);
  std::optional<SizedPng> sized;
  try {
    sized = encodeWithinLimits(width, height, *rgb, limits);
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

}  // namespace corvane::x11
