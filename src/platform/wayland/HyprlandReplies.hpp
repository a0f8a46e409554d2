#pragma once
// The meaning of Hyprland's JSON replies. None for text that is not the reply asked for.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/wayland/CompositorIpc.hpp"

namespace corvane::wayland {

// The mapped windows of a "j/clients" reply, hidden group members included.
std::optional<std::vector<IpcView>> hyprlandViewsFromClients(std::string_view json);

// The monitors of a "j/monitors" reply, their sizes turned from pixels into layout points.
std::optional<std::vector<IpcOutput>> hyprlandOutputsFromMonitors(std::string_view json);

}  // namespace corvane::wayland
