#pragma once
// What the backend needs of a compositor, and the sentence for one that lacks some of it.
// Plain data, no Wayland headers: the globals are the names the registry announced.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Environment.hpp"

namespace corvane::wayland {

// The globals the backend drives windows with: the window list and activation, a keyboard and
// a pointer of its own, the screen's pixels, and the seat and outputs they belong to.
inline constexpr std::string_view REQUIRED_GLOBALS[] = {
    "wl_seat",
    "wl_output",
    "wl_shm",
    "zwlr_foreign_toplevel_manager_v1",
    "zwp_virtual_keyboard_manager_v1",
    "zwlr_virtual_pointer_manager_v1",
    "zwlr_screencopy_manager_v1",
};

// The required globals that `offered` lacks, in the order above.
std::vector<std::string> missingGlobals(const std::set<std::string>& offered);

// Why the backend cannot work with a compositor that lacks `missing` (not empty): their names,
// and on GNOME or KDE (XDG_CURRENT_DESKTOP) that those need the desktop portals, which this build
// does not speak yet, and that X11 apps stay reachable through X11 when DISPLAY is set.
std::string missingProtocolsReason(const std::vector<std::string>& missing, const Environment& env);

}  // namespace corvane::wayland
