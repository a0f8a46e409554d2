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
#include "platform/x11/X11Connection.hpp"

namespace corvane::x11 {

// Exit statuses of a capture, in the role of the capture command's.
namespace CaptureStatus {
inline constexpr int ok = 0;
inline constexpr int noServer = 2;     // the connection is lost
inline constexpr int offScreen = 3;    // nothing of the rectangle is on the screen
inline constexpr int grabFailed = 4;   // the server gave no image
inline constexpr int encodeFailed = 5;
inline constexpr int writeFailed = 6;
}  // namespace CaptureStatus

// The pixels of an image in the server's 32-bit little-endian layout (B, G, R, X per pixel, rows
// `stride` bytes apart) as RGB rows: a screen is opaque, and three bytes a pixel are a quarter
// less to encode.
std::vector<std::uint8_t> bgrxToRgb(const std::uint8_t* pixels, std::uint32_t width,
                                     std::uint32_t height, std::size_t stride);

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
