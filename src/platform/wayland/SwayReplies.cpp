#include "platform/wayland/SwayReplies.hpp"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "text/Unicode.hpp"

namespace corvane::wayland {
namespace {

using nlohmann::json;

// A rectangle of four finite numbers; none for anything else.
std::optional<Rect> rectFrom(const json& node, const char* key) {
  const auto r = node.find(key);
  if (r == node.end() || !r->is_object()) return std::nullopt;
  double values[4];
  const char* const NAMES[] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    const auto v = r->find(NAMES[i]);
    if (v == r->end() || !v->is_number() || !std::isfinite(v->get<double>())) return std::nullopt;
    values[i] = v->get<double>();
  }
  return Rect{values[0], values[1], values[2], values[3]};
}

// A string member, or "" when it is missing, null (sway writes null for what a view lacks) or
// not a string at all.
std::string stringOr(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || !it->is_string() ? std::string() : it->get<std::string>();
}

bool isView(const json& node) {
  const std::string type = stringOr(node, "type");
  if (type != "con" && type != "floating_con") return false;
  // Only views carry pid and app_id; every node carries "window", null but for XWayland views.
  for (const char* key : {"pid", "app_id", "window"}) {
    const auto it = node.find(key);
    if (it != node.end() && !it->is_null()) return true;
  }
  return false;
}

// One view's entry. A member that is missing or of another type costs only what it says: the
// view is kept, without that.
IpcView viewFrom(const json& node) {
  IpcView view;
  if (const auto pid = node.find("pid"); pid != node.end() && pid->is_number_integer()) {
    const long long number = pid->get<long long>();
    if (number > 0 && number <= INT32_MAX) view.pid = static_cast<Pid>(number);
  }
  view.appId = stringOr(node, "app_id");
  if (view.appId.empty()) {
    // XWayland views have no app_id; their X11 class plays its part.
    if (const auto props = node.find("window_properties");
        props != node.end() && props->is_object()) {
      view.appId = stringOr(*props, "class");
    }
  }
  view.title = stringOr(node, "name");
  // rect is the container's, borders included (a title bar lies outside it, in deco_rect);
  // window_rect is the content's, relative to rect.
  const std::optional<Rect> outer = rectFrom(node, "rect");
  const std::optional<Rect> content = rectFrom(node, "window_rect");
  if (outer && content) {
    view.rect = {outer->x + content->x, outer->y + content->y, content->width, content->height};
  } else {
    view.placed = false;
  }
  const auto focused = node.find("focused");
  view.focused = focused != node.end() && focused->is_boolean() && focused->get<bool>();
  if (const auto id = node.find("id"); id != node.end() && id->is_number_unsigned()) {
    view.id = id->get<std::uint64_t>();
  }
  return view;
}

}  // namespace

std::optional<std::vector<IpcView>> swayViewsFromTree(std::string_view text) {
  try {
    // sway writes a title as the app set it, and an app may set bytes that are not UTF-8: they
    // are shown as U+FFFD, as on X11, rather than failing the whole tree (and every window in it).
    const json root = json::parse(text::repairUtf8(text));
    // The reply as a whole must be a tree; below the root, a node that is not one is passed
    // over with what it holds, and every other window is still listed.
    if (!root.is_object()) return std::nullopt;
    if (const auto nodes = root.find("nodes"); nodes != root.end() && !nodes->is_array()) {
      return std::nullopt;
    }
    std::vector<IpcView> views;
    // A stack rather than recursion: a hostile tree's depth must not be ours.
    std::vector<const json*> pending{&root};
    while (!pending.empty()) {
      const json& node = *pending.back();
      pending.pop_back();
      if (!node.is_object()) continue;
      if (isView(node)) views.push_back(viewFrom(node));
      // Pushed in reverse so that nodes come out in document order, floating ones last.
      for (const char* key : {"floating_nodes", "nodes"}) {
        const auto children = node.find(key);
        if (children == node.end() || !children->is_array()) continue;
        for (auto child = children->rbegin(); child != children->rend(); ++child) {
          pending.push_back(&*child);
        }
      }
    }
    return views;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

std::optional<std::vector<IpcOutput>> swayOutputsFromReply(std::string_view text) {
  try {
    const json reply = json::parse(text::repairUtf8(text));
    if (!reply.is_array()) return std::nullopt;
    std::vector<IpcOutput> outputs;
    for (const json& entry : reply) {
      // An output without a name or a place is passed over; the others still count.
      if (!entry.is_object()) continue;
      const std::optional<Rect> rect = rectFrom(entry, "rect");
      const std::string name = stringOr(entry, "name");
      if (!rect || name.empty()) continue;
      IpcOutput output;
      output.name = name;
      output.rect = *rect;
      const auto active = entry.find("active");
      output.active = active == entry.end() || !active->is_boolean() || active->get<bool>();
      // A disabled output has no scale (or -1): 1 stands in.
      const auto scale = entry.find("scale");
      const double value = scale != entry.end() && scale->is_number() ? scale->get<double>() : 1.0;
      output.scale = value > 0 && std::isfinite(value) ? value : 1.0;
      outputs.push_back(std::move(output));
    }
    return outputs;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace corvane::wayland
