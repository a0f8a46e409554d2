#include "platform/wayland/WaylandWindowMatch.hpp"

#include <algorithm>
#include <numeric>

namespace corvane::wayland {

std::vector<std::optional<std::size_t>> matchToViews(const std::vector<ToplevelState>& toplevels,
                                                     const std::vector<IpcView>& views) {
  std::vector<std::optional<std::size_t>> match(toplevels.size());
  std::vector<bool> used(views.size(), false);
  // Views in the order they were made, as the toplevels come (oldest first).
  std::vector<std::size_t> order(views.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return views[a].id < views[b].id; });
  const auto pass = [&](auto fits) {
    for (std::size_t t = 0; t < toplevels.size(); ++t) {
      if (match[t]) continue;
      for (const std::size_t v : order) {
        if (used[v] || views[v].appId != toplevels[t].appId || !fits(toplevels[t], views[v])) continue;
        match[t] = v;
        used[v] = true;
        break;
      }
    }
  };
  // The one pairing both sides state outright: the focused window. Windows that look alike
  // (two terminals with one title) are told apart by it whenever one of them is selected.
  pass([](const ToplevelState& t, const IpcView& v) { return t.activated && v.focused; });
  pass([](const ToplevelState& t, const IpcView& v) { return v.title == t.title; });
  pass([](const ToplevelState&, const IpcView&) { return true; });
  return match;
}

}  // namespace corvane::wayland
