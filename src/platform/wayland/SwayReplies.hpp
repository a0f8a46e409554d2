#pragma once
// The meaning of sway's JSON replies. None for text that is not the reply asked for.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/wayland/CompositorIpc.hpp"

namespace corvane::wayland {

// Every view in a GET_TREE reply, tiled, floating or in the scratchpad, in document order.
std::optional<std::vector<IpcView>> swayViewsFromTree(std::string_view json);

// Each output of a GET_OUTPUTS reply.
std::optional<std::vector<IpcOutput>> swayOutputsFromReply(std::string_view json);

}  // namespace corvane::wayland
