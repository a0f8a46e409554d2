#pragma once
// The compositor's outputs (its screens): where each lies in the layout, in logical points, and
// its scale. The place comes from xdg-output where the compositor offers it; without it every
// output is taken to start at the layout's origin with its mode's size over its scale.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.hpp"
#include "platform/wayland/WaylandConnection.hpp"

struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace corvane::wayland {

struct WaylandOutput {
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  std::string name;
  Rect logical{};        // layout coordinates
  bool logicalKnown = false;
  std::int32_t modeWidth = 0, modeHeight = 0;  // pixels
  std::int32_t scale = 1;
  // The rectangle in the layout, from xdg-output or from the mode.
  Rect frame() const;
};

class WaylandOutputs {
 public:
  // Binds every wl_output the registry announced, and xdg-output when offered; the caller makes
  // a round trip before reading them.
  explicit WaylandOutputs(WaylandConnection& connection);
  ~WaylandOutputs();
  WaylandOutputs(const WaylandOutputs&) = delete;
  WaylandOutputs& operator=(const WaylandOutputs&) = delete;

  const std::vector<std::unique_ptr<WaylandOutput>>& all() const { return outputs_; }
  // The output whose frame holds most of `rect`; null when none meets it.
  const WaylandOutput* under(const Rect& rect) const;
  // The smallest rectangle holding every output: the extent of absolute pointer motion.
  Rect layout() const;

 private:
  zxdg_output_manager_v1* manager_ = nullptr;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
};

}  // namespace corvane::wayland
