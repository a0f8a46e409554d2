#include "platform/wayland/SwayStacking.hpp"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "text/Unicode.hpp"

namespace corvane::wayland {
namespace {

using nlohmann::json;

enum Layer { tiled = 0, floating = 1, fullscreen = 2 };

struct Found {
  std::uint64_t id;
  Rect area;
  int layer;
  std::size_t order;  // in the tree, the later above the earlier within a layer
};

bool isView(const json& node) {
  const auto type = node.find("type");
  if (type == node.end() || !type->is_string()) return false;
  if (*type != "con" && *type != "floating_con") return false;
  for (const char* key : {"pid", "app_id", "window"}) {
    const auto it = node.find(key);
    if (it != node.end() && !it->is_null()) return true;
  }
  return false;
}

// None when the rectangle is missing or not numbers: that view cannot be hit, and the others
// still stack.
std::optional<Rect> rectOf(const json& node) {
  try {
    const json& r = node.at("rect");
    return Rect{r.at("x").get<double>(), r.at("y").get<double>(), r.at("width").get<double>(),
                r.at("height").get<double>()};
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<ShownView>> swayShownViews(std::string_view tree,
                                                     const std::vector<IpcView>& views) {
  try {
    const json root = json::parse(text::repairUtf8(tree));
    if (!root.is_object()) return std::nullopt;
    std::vector<Found> found;
    // A stack rather than recursion: a hostile tree's depth must not be ours.
    struct Pending {
      const json* node;
      int layer;
    };
    std::vector<Pending> pending{{&root, tiled}};
    while (!pending.empty()) {
      const Pending next = pending.back();
      pending.pop_back();
      const json& node = *next.node;
      if (!node.is_object()) return std::nullopt;
      int layer = next.layer;
      if (node.value("fullscreen_mode", 0) != 0) layer = fullscreen;
      if (isView(node) && node.value("visible", false)) {
        const auto id = node.find("id");
        const auto area = rectOf(node);
        if (id != node.end() && id->is_number_unsigned() && area) {
          found.push_back({id->get<std::uint64_t>(), *area, layer, found.size()});
        }
      }
      // Reversed onto the stack, so that nodes come out in the tree's order, floating ones last.
      for (const char* key : {"floating_nodes", "nodes"}) {
        const auto children = node.find(key);
        if (children == node.end()) continue;
        if (!children->is_array()) return std::nullopt;
        const int childLayer = std::string_view(key) == "floating_nodes" ? std::max(layer, int(floating)) : layer;
        for (auto child = children->rbegin(); child != children->rend(); ++child) {
          pending.push_back({&*child, childLayer});
        }
      }
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
      return a.layer != b.layer ? a.layer > b.layer : a.order > b.order;
    });
    std::vector<ShownView> shown;
    for (const Found& f : found) {
      for (std::size_t i = 0; i < views.size(); ++i) {
        if (views[i].id == f.id) shown.push_back({i, f.area});
      }
    }
    return shown;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace corvane::wayland
