#pragma once
// What the compositor's own IPC tells about its windows and outputs: the pid and the place of
// each view, which the foreign-toplevel window list does not carry. Plain C++, no Wayland headers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Environment.hpp"
#include "os/Pid.hpp"
#include "platform/Geometry.hpp"

namespace corvane::wayland {

struct IpcView {
  std::optional<Pid> pid;  // none when the compositor does not know it
  std::string appId;       // the Wayland app_id, or the X11 class of an XWayland view
  std::string title;
  Rect rect;  // the content, without borders or title bar, in layout coordinates (logical points)
  bool focused = false;
  // The compositor's own number for the view; sway numbers its nodes in the order they were
  // made, which tells apart views that look the same. 0 when it gives none.
  std::uint64_t id = 0;
  // False when the compositor's entry gave no usable rectangle: the view still tells its pid,
  // but where it lies is unknown.
  bool placed = true;
  friend bool operator==(const IpcView&, const IpcView&) = default;
};

struct IpcOutput {
  std::string name;  // the connector's name, as wl_output and the compositor's config say it
  Rect rect;         // in layout coordinates: the pixel size divided by the scale
  double scale = 1;
  bool active = true;
  friend bool operator==(const IpcOutput&, const IpcOutput&) = default;
};

// A view shown now, and the area it covers there (borders included).
struct ShownView {
  std::size_t view = 0;  // index into ViewStack::views
  Rect area;
  friend bool operator==(const ShownView&, const ShownView&) = default;
};

// Every view, and the shown ones front to back: what covers what.
struct ViewStack {
  std::vector<IpcView> views;
  std::vector<ShownView> shown;
};

// One compositor's IPC. Each call asks the compositor afresh and waits for it at most the
// time-out given at creation; none when the IPC failed (no socket, no answer in time, a reply
// that is not what was asked).
class CompositorIpc {
 public:
  virtual ~CompositorIpc() = default;
  // The compositor's name, for messages ("sway", "Hyprland").
  virtual std::string name() const = 0;
  // The socket the IPC talks to, for messages.
  virtual const std::string& socketPath() const = 0;
  virtual std::optional<std::vector<IpcView>> views() = 0;
  virtual std::optional<std::vector<IpcOutput>> outputs() = 0;
  // Every view with the shown ones in their stacking; none where the IPC does not tell it.
  virtual std::optional<ViewStack> stack() { return std::nullopt; }
};

// The compositor's IPC, or why none was found.
struct IpcFound {
  std::unique_ptr<CompositorIpc> ipc;
  // Without one, what was looked for and was not there, to finish "This compositor does not
  // tell where its windows are: ..."; empty when one was found.
  std::string missing;
};

// The IPC of the compositor: sway's at SWAYSOCK when that is set, else Hyprland's of
// HYPRLAND_INSTANCE_SIGNATURE (a signature that would lead outside Hyprland's folders is taken
// as none). Without either, the socket sway or Hyprland made for `compositor` (the pid at the
// other end of the Wayland connection) in XDG_RUNTIME_DIR, when it is this user's own.
// Connects only when asked.
IpcFound compositorIpcFor(const Environment& env, std::optional<Pid> compositor,
                          double timeoutSeconds);

// How to give the server the variable it lacks, for the sentences that say it is missing.
inline constexpr const char* IMPORT_SWAYSOCK_FIX =
    "import SWAYSOCK (HYPRLAND_INSTANCE_SIGNATURE for Hyprland) into the AI app's environment, "
    "e.g. with dbus-update-activation-environment or systemctl --user import-environment in the "
    "compositor's config, and start the AI app again";

}  // namespace corvane::wayland
