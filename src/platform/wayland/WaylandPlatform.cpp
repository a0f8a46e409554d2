#include "platform/wayland/WaylandPlatform.hpp"

#include "platform/wayland/WaylandBackend.hpp"
#include "platform/wayland/WaylandProbe.hpp"

namespace corvane::wayland {
namespace {

// What a missing IPC costs, and how to get it where it is only out of sight.
std::string placesUnknown(const std::string& missing) {
  return "This compositor does not tell where its windows are (this server reads window places "
         "from sway's or Hyprland's IPC: " +
         missing +
         "), so the pointer tools and capture_window cannot work; list_windows, select_window "
         "and the keyboard tools can. Under sway or Hyprland, " +
         IMPORT_SWAYSOCK_FIX + ".";
}

}  // namespace

WaylandPlatform::WaylandPlatform(std::unique_ptr<WaylandSession> session, Environment env,
                                 double callTimeout)
    : desktop_(std::move(session), std::move(env), callTimeout),
      accessibility_(desktop_),
      windowServer_(desktop_),
      events_(desktop_, clock_),
      capture_(desktop_) {}

std::string WaylandPlatform::description() const {
  std::string text = "Wayland desktop on WAYLAND_DISPLAY=" + desktop_.displayName();
  if (CompositorIpc* ipc = desktop_.ipc()) {
    text += " (" + ipc->name() + ")";
  } else {
    text += " (no compositor IPC: " + desktop_.ipcMissing() +
            "; windows can be listed, selected and typed into, but their positions are unknown, "
            "so the pointer tools and capture_window refuse)";
  }
  return text;
}

std::optional<std::string> WaylandPlatform::missingDesktop() const {
  // Asked before every call that needs the desktop: a compositor that has gone is noticed
  // here, and one that answers again is connected to again.
  const std::uint64_t before = desktop_.generation();
  desktop_.beginCall();
  if (desktop_.ensureAlive()) {
    if (desktop_.generation() != before) events_.reconnected();
    return std::nullopt;
  }
  return "No desktop is available: the connection to the Wayland compositor at WAYLAND_DISPLAY=" +
         desktop_.displayName() + " was lost and the compositor does not answer; call again once it runs.";
}

std::optional<DesktopFacts> WaylandPlatform::desktopFacts() {
  DesktopFacts facts{.backend = "Wayland",
                     .display = desktop_.displayName(),
                     .windowManager = std::nullopt,
                     .extensions = {},
                     .inputReady = "The compositor offers a virtual keyboard and pointer: keyboard "
                                   "and mouse input can be sent."};
  // The compositor manages the windows; without an IPC it gives no name.
  facts.windowManager = desktop_.ipc() ? desktop_.ipc()->name() : std::string();
  WaylandSession* session = desktop_.session();
  const auto offered = [&](std::string_view global) {
    return session && session->connection().globals().contains(std::string(global));
  };
  for (const std::string_view global : REQUIRED_GLOBALS) {
    facts.extensions.push_back({std::string(global), offered(global), true,
                                "The backend cannot work without it.",
                                "Use a wlroots compositor (sway, Hyprland, river, labwc, Wayfire)."});
  }
  facts.extensions.push_back(
      {"zxdg_output_manager_v1", offered("zxdg_output_manager_v1"), false,
       "Every output is taken to start at the layout's origin.",
       "Use a compositor that offers xdg-output (every wlroots compositor does)."});
  facts.extensions.push_back(
      {"compositor IPC", desktop_.ipc() != nullptr, false,
       "Window positions are unknown (" + desktop_.ipcMissing() +
           "): the pointer tools and capture_window refuse.",
       "Under sway or Hyprland, " + std::string(IMPORT_SWAYSOCK_FIX) +
           "; river, labwc, Wayfire and niri have no IPC this server reads."});
  return facts;
}

std::optional<std::string> WaylandPlatform::windowPlacesUnknown() const {
  if (desktop_.ipc()) {
    // Asked when a window's place could not be read: why, if the IPC is the reason.
    if (desktop_.placeProblem().empty()) return std::nullopt;
    return desktop_.placeProblem();
  }
  return placesUnknown(desktop_.ipcMissing());
}

Connection connect(const Environment& env) { return connect(env, WAYLAND_CALL_TIMEOUT); }

Connection connect(const Environment& env, double callTimeout) {
  std::string reason;
  auto session = connectSession(env, callTimeout, reason);
  if (!session) return {nullptr, reason};
  return {std::make_unique<WaylandPlatform>(std::move(session), env, callTimeout), {}};
}

}  // namespace corvane::wayland
