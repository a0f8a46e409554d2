#include "platform/wayland/WaylandWindowMatch.hpp"

namespace corvane::wayland {

std::vector<std::optional<std::size_t>> matchToViews(const std::vector<ToplevelState>& toplevels,
                                                     const std::vector<IpcView>& views) {
  std::vector<std::optional<std::size_t>> match(toplevels.size());
  std::vector<bool> used(views.size(), false);
  const auto pass = [&](bool byTitle) {
    for (std::size_t t = 0; t < toplevels.size(); ++t) {
      if (match[t]) continue;
      for (std::size_t v = 0; v < views.size(); ++v) {
        if (used[v] || views[v].appId != toplevels[t].appId) continue;
        if (byTitle && views[v].title != toplevels[t].title) continue;
        match[t] = v;
        used[v] = true;
        break;
      }
    }
  };
  pass(true);
  pass(false);
  return match;
}

}  // namespace corvane::wayland
