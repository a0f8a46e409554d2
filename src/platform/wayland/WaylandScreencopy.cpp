#include "platform/wayland/WaylandScreencopy.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <limits>

#include "platform/PixelRows.hpp"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace corvane::wayland {
namespace {

// The shared-memory formats we can read, and the byte order of their pixels (the formats are
// named by the bits of a little-endian 32-bit word).
constexpr std::uint32_t XBGR8888 = 0x34324258;  // 'XB24'
constexpr std::uint32_t ABGR8888 = 0x34324241;  // 'AB24'

std::optional<PixelOrder> orderOf(std::uint32_t format) {
  if (format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888) return PixelOrder::bgrx;
  if (format == XBGR8888 || format == ABGR8888) return PixelOrder::rgbx;
  return std::nullopt;
}

struct Frame {
  std::optional<std::uint32_t> format;  // the first readable format offered
  std::uint32_t width = 0, height = 0, stride = 0;
  bool buffersListed = false;  // every buffer type has been offered
  bool ready = false;
  bool failed = false;
  bool bottomUp = false;
};

Frame& of(void* data) { return *static_cast<Frame*>(data); }

const zwlr_screencopy_frame_v1_listener FRAME_LISTENER{
    .buffer =
        [](void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width,
           uint32_t height, uint32_t stride) {
          Frame& f = of(data);
          if (f.format || !orderOf(format)) return;
          f.format = format;
          f.width = width;
          f.height = height;
          f.stride = stride;
          // Before version 3 nothing else is offered after the shared-memory buffer.
          if (zwlr_screencopy_frame_v1_get_version(frame) < 3) f.buffersListed = true;
        },
    .flags =
        [](void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
          of(data).bottomUp = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
        },
    .ready = [](void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t,
                uint32_t) { of(data).ready = true; },
    .failed = [](void* data, zwlr_screencopy_frame_v1*) { of(data).failed = true; },
    .damage = [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {},
    .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {},
    .buffer_done = [](void* data, zwlr_screencopy_frame_v1*) { of(data).buffersListed = true; },
};

// A shared-memory buffer of the frame's size and format, unmapped and destroyed with it.
class ShmBuffer {
 public:
  ShmBuffer(wl_shm* shm, const Frame& frame) : size_(std::size_t(frame.stride) * frame.height) {
    const int fd = memfd_create("corvane-capture", MFD_CLOEXEC);
    if (fd < 0) return;
    if (ftruncate(fd, static_cast<off_t>(size_)) == 0) {
      void* mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (mapped != MAP_FAILED) {
        pixels_ = static_cast<std::uint8_t*>(mapped);
        pool_ = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size_));
        buffer_ = wl_shm_pool_create_buffer(pool_, 0, static_cast<std::int32_t>(frame.width),
                                            static_cast<std::int32_t>(frame.height),
                                            static_cast<std::int32_t>(frame.stride), *frame.format);
      }
    }
    close(fd);  // the pool holds its own copy
  }
  ~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pool_) wl_shm_pool_destroy(pool_);
    if (pixels_) munmap(pixels_, size_);
  }
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* buffer() const { return buffer_; }
  const std::uint8_t* pixels() const { return pixels_; }

 private:
  std::size_t size_;
  std::uint8_t* pixels_ = nullptr;
  wl_shm_pool* pool_ = nullptr;
  wl_buffer* buffer_ = nullptr;
};

bool plausible(const Frame& f) {
  // A buffer the compositor asks for must hold its rows, and fit in what a pool can address.
  return f.width > 0 && f.height > 0 && f.stride >= std::uint64_t(f.width) * 4 &&
         std::uint64_t(f.stride) * f.height <= std::uint64_t(std::numeric_limits<std::int32_t>::max());
}

}  // namespace

std::optional<CopiedPixels> copyRegion(WaylandConnection& connection,
                                       zwlr_screencopy_manager_v1* manager, wl_shm* shm,
                                       wl_output* output, const Rect& region) {
  Frame state;
  zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output_region(
      manager, 0, output, static_cast<std::int32_t>(region.x), static_cast<std::int32_t>(region.y),
      static_cast<std::int32_t>(region.width), static_cast<std::int32_t>(region.height));
  zwlr_screencopy_frame_v1_add_listener(frame, &FRAME_LISTENER, &state);
  std::optional<CopiedPixels> copied;
  const bool offered = connection.waitUntil([&] { return state.buffersListed || state.failed; });
  if (offered && !state.failed && state.format && plausible(state)) {
    const ShmBuffer buffer(shm, state);
    if (buffer.buffer()) {
      zwlr_screencopy_frame_v1_copy(frame, buffer.buffer());
      if (connection.waitUntil([&] { return state.ready || state.failed; }) && state.ready) {
        copied = CopiedPixels{state.width, state.height,
                              rgbRows(buffer.pixels(), state.width, state.height, state.stride,
                                      *orderOf(*state.format), state.bottomUp)};
      }
    }
  }
  zwlr_screencopy_frame_v1_destroy(frame);
  return copied;
}

}  // namespace corvane::wayland
