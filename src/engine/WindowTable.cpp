// The window table: listing the windows of regular apps, giving each a short id that stays
// bound to it for the life of the process, and reading a window's state.

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/WindowTable.hpp"
#include "base/ToolError.hpp"
#include "text/Unicode.hpp"

namespace corvane {
namespace {

// Case-blind containment as users mean it: lowercase, with composed accents on both sides.
std::string folded(std::string_view text) { return text::toLower(text::normalizeNfc(text)); }

bool containsFolded(std::string_view haystack, const std::string& foldedNeedle) {
  return folded(haystack).find(foldedNeedle) != std::string::npos;
}

}  // namespace

std::vector<Pid> WindowTable::windowOwnerPids() const {
  std::vector<Pid> pids;
  for (const WindowInfo& info : context_.platform().windowServer().windowList()) {
    // Menus, docks and overlays live on other layers; a window without a layer is ordinary.
    if (info.layer && *info.layer != 0) continue;
    if (!info.ownerPid || *info.ownerPid == 0) continue;
    // Pids are 32-bit; anything wider is not a process this desktop can have.
    if (*info.ownerPid < INT32_MIN || *info.ownerPid > INT32_MAX) continue;
    const Pid pid = static_cast<Pid>(*info.ownerPid);
    if (std::find(pids.begin(), pids.end(), pid) == pids.end()) pids.push_back(pid);
  }
  return pids;
}

std::vector<ListedWindow> WindowTable::scan(std::string_view appFilter) {
  const std::string needle = folded(text::trimBlanks(appFilter));
  Accessibility& ax = context_.platform().accessibility();

  std::vector<WindowRef> found;
  for (Pid pid : windowOwnerPids()) {
    const auto app = context_.platform().windowServer().runningApp(pid);
    // Background agents and accessory apps are never offered as targets.
    if (!app || app->policy != ActivationPolicy::regular) continue;
    const std::string name = app->name.value_or("");
    const std::string bundleId = app->bundleId.value_or("");
    if (!needle.empty() && !containsFolded(name, needle) && !containsFolded(bundleId, needle)) {
      continue;
    }
    const Element appElement = context_.appElement(pid);
    const auto windows = axAs<ElementList>(ax.attribute(appElement, "AXWindows"));
    if (!windows) continue;
    for (const Element& window : *windows) {
      auto entry = std::make_shared<WindowEntry>();
      entry->pid = pid;
      entry->app = name;
      entry->bundleId = bundleId;
      entry->title = axAs<std::string>(ax.attribute(window, "AXTitle")).value_or("");
      entry->element = window;
      found.push_back(std::move(entry));
    }
  }

  std::vector<ListedWindow> listed;
  std::set<std::string, std::less<>> seen;
  for (WindowRef& fresh : found) {
    auto known = std::find_if(windows_.begin(), windows_.end(), [&](const auto& pair) {
      return pair.second->pid == fresh->pid && pair.second->element == fresh->element;
    });
    if (known != windows_.end()) {
      known->second->app = fresh->app;
      known->second->title = fresh->title;
      listed.push_back({known->first, known->second});
    } else {
      std::string id = "w" + std::to_string(nextId_++);
      windows_.emplace(id, fresh);
      listed.push_back({std::move(id), fresh});
    }
    seen.insert(listed.back().id);
  }

  // Only a full listing knows that a window has gone; a filtered one saw just a part.
  if (needle.empty()) {
    std::erase_if(windows_, [&](const auto& pair) { return !seen.contains(pair.first); });
  }
  return listed;
}

JSON WindowTable::describe(const std::string& id, const WindowRef& entry, bool selected) const {
  const auto liveTitle =
      axAs<std::string>(context_.platform().accessibility().attribute(entry->element, "AXTitle"));
  return JSON::object({
      {"id", id},
      {"app", entry->app},
      {"bundle_id", entry->bundleId},
      {"pid", entry->pid},
      {"title", liveTitle.value_or(entry->title)},
      {"minimized", context_.axBool(entry->element, "AXMinimized")},
      {"selected", selected},
  });
}

WindowRef WindowTable::entry(std::string_view id) const {
  const auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second;
}

ListedWindow WindowTable::find(std::string_view app, std::string_view titleContains) {
  const std::string wanted = folded(titleContains);
  for (ListedWindow& window : scan(app)) {
    if (containsFolded(window.entry->title, wanted)) return std::move(window);
  }
  throw ToolError("No window found for app='" + std::string(app) + "' title_contains='" +
                  std::string(titleContains) + "'.");
}

bool WindowTable::alive(const WindowEntry& entry) const {
  if (!context_.platform().windowServer().runningApp(entry.pid)) return false;
  return context_.platform().accessibility().attribute(entry.element, "AXTitle").has_value();
}

Rect WindowTable::windowFrame(const WindowEntry& entry) const {
  Accessibility& ax = context_.platform().accessibility();
  const auto position = ax.attribute(entry.element, "AXPosition");
  const auto size = ax.attribute(entry.element, "AXSize");
  if (!position || !size) {
    if (auto why = context_.platform().windowPlacesUnknown()) throw ToolError(*why);
    throw ToolError("Could not read the window's position and size.");
  }
  const auto origin = axAs<Point>(position);
  const auto extent = axAs<Size>(size);
  // A frame that is not made of finite numbers would send the pointer nowhere.
  if (!origin || !extent || !std::isfinite(origin->x) || !std::isfinite(origin->y) ||
      !std::isfinite(extent->width) || !std::isfinite(extent->height)) {
    throw ToolError("Could not decode the window's geometry.");
  }
  return {origin->x, origin->y, extent->width, extent->height};
}

}  // namespace corvane
