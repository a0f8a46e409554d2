#pragma once
// Pairs the compositor's windows (foreign-toplevel: title and app id, no pid, no place) with the
// views its IPC reports (pid and rectangle): the activated window with the focused view first,
// then same app id and title, then the same app id alone (a title may change between the two
// reads); each view used once, in the order the compositor made them.

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/wayland/CompositorIpc.hpp"
#include "platform/wayland/WaylandToplevels.hpp"

namespace corvane::wayland {

// For each toplevel, the index of its view in `views`, or none.
std::vector<std::optional<std::size_t>> matchToViews(const std::vector<ToplevelState>& toplevels,
                                                     const std::vector<IpcView>& views);

}  // namespace corvane::wayland
