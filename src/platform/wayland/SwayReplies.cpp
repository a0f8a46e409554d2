#include "platform/wayland/SwayReplies.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "text/Unicode.hpp"

namespace corvane::wayland {
namespace {

using nlohmann::json;

Rect rectFrom(const json& r) {
  return {r.at("x").get<double>(), r.at("y").get<double>(), r.at("width").get<double>(),
          r.at("height").get<double>()};
}

// A string member, or "" when it is missing or null (sway writes null for what a view lacks).
std::string stringOr(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? std::string() : it->get<std::string>();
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
  const Rect outer = rectFrom(node.at("rect"));
  const Rect content = rectFrom(node.at("window_rect"));
  view.rect = {outer.x + content.x, outer.y + content.y, content.width, content.height};
  view.focused = node.value("focused", false);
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
    if (!root.is_object()) return std::nullopt;
    std::vector<IpcView> views;
    // A stack rather than recursion: a hostile tree's depth must not be ours.
    std::vector<const json*> pending{&root};
    while (!pending.empty()) {
      const json& node = *pending.back();
      pending.pop_back();
      if (!node.is_object()) return std::nullopt;
      if (isView(node)) views.push_back(viewFrom(node));
      // Pushed in reverse so that nodes come out in document order, floating ones last.
      for (const char* key : {"floating_nodes", "nodes"}) {
        const auto children = node.find(key);
        if (children == node.end()) continue;
        if (!children->is_array()) return std::nullopt;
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
    const json reply = json::parse(text);
    if (!reply.is_array()) return std::nullopt;
    std::vector<IpcOutput> outputs;
    for (const json& entry : reply) {
      IpcOutput output;
      output.name = entry.at("name").get<std::string>();
      output.rect = rectFrom(entry.at("rect"));
      output.active = entry.value("active", true);
      // A disabled output has no scale (or -1): 1 stands in.
      const double scale = entry.value("scale", 1.0);
      output.scale = scale > 0 ? scale : 1.0;
      outputs.push_back(std::move(output));
    }
    return outputs;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace corvane::wayland
