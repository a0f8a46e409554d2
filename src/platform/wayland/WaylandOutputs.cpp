#include "platform/wayland/WaylandOutputs.hpp"

#include <wayland-client.h>

#include <algorithm>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace corvane::wayland {
namespace {

WaylandOutput& of(void* data) { return *static_cast<WaylandOutput*>(data); }

const wl_output_listener OUTPUT_LISTENER{
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                   const char*, int32_t) {},
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
          if (flags & WL_OUTPUT_MODE_CURRENT) {
            of(data).modeWidth = width;
            of(data).modeHeight = height;
          }
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void* data, wl_output*, int32_t factor) { of(data).scale = std::max(1, factor); },
    .name = [](void* data, wl_output*, const char* name) { of(data).name = name; },
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener XDG_OUTPUT_LISTENER{
    .logical_position =
        [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
          of(data).logical.x = x;
          of(data).logical.y = y;
          of(data).logicalKnown = true;
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
          of(data).logical.width = width;
          of(data).logical.height = height;
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void* data, zxdg_output_v1*, const char* name) { of(data).name = name; },
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

}  // namespace

Rect WaylandOutput::frame() const {
  if (logicalKnown && logical.width > 0 && logical.height > 0) return logical;
  return {0, 0, double(modeWidth) / scale, double(modeHeight) / scale};
}

WaylandOutputs::WaylandOutputs(WaylandConnection& connection) {
  for (const auto& global : connection.announced()) {
    if (global.interface == "zxdg_output_manager_v1") {
      manager_ = static_cast<zxdg_output_manager_v1*>(connection.bind(
          global.name, &zxdg_output_manager_v1_interface, std::min<std::uint32_t>(global.version, 3)));
    }
  }
  for (const auto& global : connection.announced()) {
    if (global.interface != "wl_output") continue;
    auto output = std::make_unique<WaylandOutput>();
    output->output = static_cast<wl_output*>(connection.bind(
        global.name, &wl_output_interface, std::min<std::uint32_t>(global.version, 4)));
    wl_output_add_listener(output->output, &OUTPUT_LISTENER, output.get());
    if (manager_) {
      output->xdgOutput = zxdg_output_manager_v1_get_xdg_output(manager_, output->output);
      zxdg_output_v1_add_listener(output->xdgOutput, &XDG_OUTPUT_LISTENER, output.get());
    }
    outputs_.push_back(std::move(output));
  }
}

WaylandOutputs::~WaylandOutputs() {
  for (const auto& output : outputs_) {
    if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
    if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
      wl_output_release(output->output);
    } else {
      wl_output_destroy(output->output);
    }
  }
  if (manager_) zxdg_output_manager_v1_destroy(manager_);
}

const WaylandOutput* WaylandOutputs::under(const Rect& rect) const {
  const WaylandOutput* best = nullptr;
  double bestArea = 0;
  for (const auto& output : outputs_) {
    const Rect common = intersection(rect, output->frame());
    const double area = common.width * common.height;
    if (area > bestArea) {
      best = output.get();
      bestArea = area;
    }
  }
  return best;
}

Rect WaylandOutputs::layout() const {
  if (outputs_.empty()) return {};
  Rect box = outputs_.front()->frame();
  for (const auto& output : outputs_) {
    const Rect f = output->frame();
    const double right = std::max(box.maxX(), f.maxX()), bottom = std::max(box.maxY(), f.maxY());
    box.x = std::min(box.x, f.x);
    box.y = std::min(box.y, f.y);
    box.width = right - box.x;
    box.height = bottom - box.y;
  }
  return box;
}

}  // namespace corvane::wayland
