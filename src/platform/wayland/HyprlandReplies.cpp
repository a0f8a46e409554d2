#include "platform/wayland/HyprlandReplies.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>

#include "text/Unicode.hpp"

namespace corvane::wayland {
namespace {

using nlohmann::json;

// An [x, y] or [width, height] pair.
std::pair<double, double> pairFrom(const json& value) {
  return {value.at(0).get<double>(), value.at(1).get<double>()};
}

IpcView viewFrom(const json& client) {
  IpcView view;
  // XWayland clients without a process of their own report -1 or 0.
  const long long pid = client.value("pid", 0LL);
  if (pid > 0 && pid <= INT32_MAX) view.pid = static_cast<Pid>(pid);
  view.appId = client.value("class", std::string());
  view.title = client.value("title", std::string());
  const auto [x, y] = pairFrom(client.at("at"));
  const auto [width, height] = pairFrom(client.at("size"));
  view.rect = {x, y, width, height};
  // The focus history counts from the focused window, 0; -1 for windows never focused.
  view.focused = client.value("focusHistoryID", -1) == 0;
  return view;
}

}  // namespace

std::optional<std::vector<IpcView>> hyprlandViewsFromClients(std::string_view text) {
  try {
    // A title that is not UTF-8 is shown with U+FFFD, as on X11, rather than failing every window.
    const json reply = json::parse(text::repairUtf8(text));
    if (!reply.is_array()) return std::nullopt;
    std::vector<IpcView> views;
    for (const json& client : reply) {
      // An unmapped client has no surface on screen (yet, or any more), and no toplevel.
      if (!client.value("mapped", true)) continue;
      views.push_back(viewFrom(client));
    }
    return views;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

std::optional<std::vector<IpcOutput>> hyprlandOutputsFromMonitors(std::string_view text) {
  try {
    const json reply = json::parse(text);
    if (!reply.is_array()) return std::nullopt;
    std::vector<IpcOutput> outputs;
    for (const json& monitor : reply) {
      IpcOutput output;
      output.name = monitor.at("name").get<std::string>();
      const double scale = monitor.value("scale", 1.0);
      output.scale = scale > 0 ? scale : 1.0;
      // x and y are already layout points; width and height are the mode's pixels, before the
      // monitor's transform turns them.
      double width = monitor.at("width").get<double>() / output.scale;
      double height = monitor.at("height").get<double>() / output.scale;
      if (monitor.value("transform", 0) % 2 == 1) std::swap(width, height);
      output.rect = {monitor.at("x").get<double>(), monitor.at("y").get<double>(), width, height};
      output.active = !monitor.value("disabled", false);
      outputs.push_back(std::move(output));
    }
    return outputs;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace corvane::wayland
