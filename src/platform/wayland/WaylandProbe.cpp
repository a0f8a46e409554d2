#include "platform/wayland/WaylandProbe.hpp"

#include "text/Unicode.hpp"

namespace corvane::wayland {
namespace {

// GNOME and KDE keep these protocols to themselves and offer the desktop portals instead.
bool portalDesktop(const Environment& env) {
  const auto it = env.find("XDG_CURRENT_DESKTOP");
  if (it == env.end()) return false;
  const std::string desktops = text::toLower(it->second);
  return desktops.find("gnome") != std::string::npos || desktops.find("kde") != std::string::npos;
}

}  // namespace

std::vector<std::string> missingGlobals(const std::set<std::string>& offered) {
  std::vector<std::string> missing;
  for (const std::string_view name : REQUIRED_GLOBALS) {
    if (!offered.contains(std::string(name))) missing.emplace_back(name);
  }
  return missing;
}

std::string missingProtocolsReason(const std::vector<std::string>& missing, const Environment& env) {
  std::string names;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) names += i + 1 == missing.size() ? " or " : ", ";
    names += missing[i];
  }
  std::string reason = "the compositor offers no " + names;
  if (portalDesktop(env)) {
    reason += "; GNOME and KDE offer the desktop portals instead, which this build does not "
              "speak yet, so only X11 apps are reachable, through X11 when DISPLAY is set";
  } else {
    reason += " (the wlroots compositors such as sway, Hyprland, river, labwc and Wayfire offer "
              "them)";
  }
  return reason;
}

}  // namespace corvane::wayland
