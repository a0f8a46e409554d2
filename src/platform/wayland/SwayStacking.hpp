#pragma once
// What sway shows where: from a GET_TREE reply, the views on screen now, front to back.
// Fullscreen views lie above floating ones, floating ones above the tiled, and of two floating
// views the later in the tree above the earlier.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/wayland/CompositorIpc.hpp"

namespace corvane::wayland {

// The shown views of the tree, indexing `views` (as swayViewsFromTree read them from the same
// reply) by their node ids; none for text that is no tree.
std::optional<std::vector<ShownView>> swayShownViews(std::string_view tree,
                                                     const std::vector<IpcView>& views);

}  // namespace corvane::wayland
