#include "platform/wayland/HyprlandReplies.hpp"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>

#include "text/Unicode.hpp"

namespace corvane::wayland {
namespace {

using nlohmann::json;

// An [x, y] or [width, height] pair of finite numbers; none for anything else.
std::optional<std::pair<double, double>> pairFrom(const json& object, const char* key) {
  const auto value = object.find(key);
  if (value == object.end() || !value->is_array() || value->size() != 2) return std::nullopt;
  const json& a = (*value)[0];
  const json& b = (*value)[1];
  if (!a.is_number() || !b.is_number()) return std::nullopt;
  const double first = a.get<double>();
  const double second = b.get<double>();
  if (!std::isfinite(first) || !std::isfinite(second)) return std::nullopt;
  return std::pair{first, second};
}

std::string stringOr(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || !it->is_string() ? std::string() : it->get<std::string>();
}

template <typename T>
T numberOr(const json& object, const char* key, T fallback) {
  const auto it = object.find(key);
  return it == object.end() || !it->is_number() ? fallback : it->get<T>();
}

bool flagOr(const json& object, const char* key, bool fallback) {
  const auto it = object.find(key);
  return it == object.end() || !it->is_boolean() ? fallback : it->get<bool>();
}

// One client's entry. A member that is missing or of another type costs only what it says: the
// window is kept, without that.
IpcView viewFrom(const json& client) {
  IpcView view;
  // XWayland clients without a process of their own report -1 or 0.
  const auto pid = client.find("pid");
  if (pid != client.end() && pid->is_number_integer()) {
    const long long number = pid->get<long long>();
    if (number > 0 && number <= INT32_MAX) view.pid = static_cast<Pid>(number);
  }
  view.appId = stringOr(client, "class");
  view.title = stringOr(client, "title");
  const auto at = pairFrom(client, "at");
  const auto size = pairFrom(client, "size");
  if (at && size) view.rect = {at->first, at->second, size->first, size->second};
  else view.placed = false;
  // The focus history counts from the focused window, 0; -1 for windows never focused.
  const auto history = client.find("focusHistoryID");
  view.focused = history != client.end() && history->is_number_integer() &&
                 history->get<long long>() == 0;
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
      if (!client.is_object()) continue;
      // An unmapped client has no surface on screen (yet, or any more), and no toplevel.
      if (!flagOr(client, "mapped", true)) continue;
      views.push_back(viewFrom(client));
    }
    return views;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

std::optional<std::vector<IpcOutput>> hyprlandOutputsFromMonitors(std::string_view text) {
  try {
    const json reply = json::parse(text::repairUtf8(text));
    if (!reply.is_array()) return std::nullopt;
    std::vector<IpcOutput> outputs;
    for (const json& monitor : reply) {
      // A monitor without a name or a place is passed over; the others still count.
      if (!monitor.is_object()) continue;
      const std::string name = stringOr(monitor, "name");
      const double x = numberOr(monitor, "x", NAN);
      const double y = numberOr(monitor, "y", NAN);
      const double pixelsWide = numberOr(monitor, "width", NAN);
      const double pixelsHigh = numberOr(monitor, "height", NAN);
      if (name.empty() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(pixelsWide) ||
          !std::isfinite(pixelsHigh)) {
        continue;
      }
      IpcOutput output;
      output.name = name;
      const double scale = numberOr(monitor, "scale", 1.0);
      output.scale = scale > 0 && std::isfinite(scale) ? scale : 1.0;
      // x and y are already layout points; width and height are the mode's pixels, before the
      // monitor's transform turns them.
      double width = pixelsWide / output.scale;
      double height = pixelsHigh / output.scale;
      if (numberOr(monitor, "transform", 0LL) % 2 != 0) std::swap(width, height);
      output.rect = {x, y, width, height};
      output.active = !flagOr(monitor, "disabled", false);
      outputs.push_back(std::move(output));
    }
    return outputs;
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

}  // namespace corvane::wayland
