#pragma once
// One region of one output copied through zwlr_screencopy_manager_v1 into shared memory: the
// compositor says which buffer it wants, we make it, it fills it. Every wait is the
// connection's, bounded by the call time-out.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Geometry.hpp"
#include "platform/wayland/WaylandConnection.hpp"

struct wl_output;
struct wl_shm;
struct zwlr_screencopy_manager_v1;

namespace corvane::wayland {

struct CopiedPixels {
  std::uint32_t width = 0;  // pixels: the region times the output's scale
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;  // top row first
};

// The region (logical points, relative to the output's top-left corner) as RGB rows; none when
// the compositor refused, offered no buffer format we read, or did not answer in time.
std::optional<CopiedPixels> copyRegion(WaylandConnection& connection,
                                       zwlr_screencopy_manager_v1* manager, wl_shm* shm,
                                       wl_output* output, const Rect& region);

}  // namespace corvane::wayland
