#pragma once
// What Hyprland shows where: from its "j/clients" and "j/monitors" replies, the windows on the
// monitors' active workspaces, front to back. Fullscreen windows lie above floating ones and
// floating ones above the tiled; among floating windows the more recently focused is above, as
// Hyprland raises a floating window it focuses.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/wayland/CompositorIpc.hpp"

namespace corvane::wayland {

// The shown windows, indexing the views hyprlandViewsFromClients reads from the same clients
// reply; none for text that is not the replies asked for.
std::optional<std::vector<ShownView>> hyprlandShownViews(std::string_view clients,
                                                         std::string_view monitors);

}  // namespace corvane::wayland
