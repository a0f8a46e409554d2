#include "platform/wayland/HyprlandStacking.hpp"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>

#include "text/Unicode.hpp"

namespace corvane::wayland {
namespace {

using nlohmann::json;

enum Layer { tiled = 0, floating = 1, fullscreen = 2 };

struct Found {
  std::size_t view;
  Rect area;
  int layer;
  std::int64_t recency;  // the focus history: 0 the focused window, -1 never focused
};

std::int64_t workspaceId(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_object()) return 0;
  return it->value("id", std::int64_t{0});
}

// Hyprland has written fullscreen both as a truth value and as a mode number.
bool isFullscreen(const json& client) {
  const auto it = client.find("fullscreen");
  if (it == client.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_number_integer() && it->get<std::int64_t>() != 0;
}

}  // namespace

std::optional<std::vector<ShownView>> hyprlandShownViews(std::string_view clients,
                                                         std::string_view monitors) {
  try {
    const json clientList = json::parse(text::repairUtf8(clients));
    const json monitorList = json::parse(text::repairUtf8(monitors));
    if (!clientList.is_array() || !monitorList.is_array()) return std::nullopt;
    std::set<std::int64_t> active;
    for (const json& monitor : monitorList) {
      if (!monitor.is_object()) return std::nullopt;
      active.insert(workspaceId(monitor, "activeWorkspace"));
      // A special workspace shown on a monitor lies above its ordinary one.
      if (const std::int64_t special = workspaceId(monitor, "specialWorkspace")) active.insert(special);
    }
    std::vector<Found> found;
    std::size_t index = 0;
    for (const json& client : clientList) {
      if (!client.is_object()) return std::nullopt;
      // The same clients hyprlandViewsFromClients keeps, so that the indexes agree.
      if (!client.value("mapped", true)) continue;
      const std::size_t view = index++;
      if (client.value("hidden", false) || !active.contains(workspaceId(client, "workspace"))) continue;
      // A client whose place is not numbers cannot be hit; the others still stack.
      Rect area;
      try {
        const json& at = client.at("at");
        const json& size = client.at("size");
        area = {at.at(0).get<double>(), at.at(1).get<double>(), size.at(0).get<double>(),
                size.at(1).get<double>()};
      } catch (const json::exception&) {
        continue;
      }
      const int layer = isFullscreen(client) ? fullscreen
                        : client.value("floating", false) ? floating
                                                          : tiled;
      found.push_back({view, area, layer, client.value("focusHistoryID", std::int64_t{-1})});
    }
    // Never focused counts as least recent.
    const auto rank = [](std::int64_t recency) {
      return recency < 0 ? INT64_MAX : recency;
    };
    std::stable_sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
      return a.layer != b.layer ? a.layer > b.layer : rank(a.recency) < rank(b.recency);
    });
    std::vector<ShownView> shown;
    for (const Found& f : found) shown.push_back({f.view, f.area});
    return shown;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace corvane::wayland
