#pragma once
// The top-level windows of the apps (the window manager's clients) and what X says about each:
// owner pid, window type, class. Shared by the window list and accessibility.
//
// One listing reads every client in one batch and keeps the result until the root window says
// that its client list or its manager changed (this connection watches the root's property
// changes), so asking about each app afterwards costs no round trip, not a pass over every
// window. The client list is any X client's to write: at most MAX_LISTED ids are believed, and
// ids that are not windows are dropped by the same batch.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/Pid.hpp"
#include "platform/x11/X11Connection.hpp"

namespace corvane::x11 {

// A client list longer than this is not a desktop's but a hostile or broken one: it is set
// aside and the clients are found in the window tree instead.
inline constexpr std::size_t MAX_LISTED = 4096;

struct WindowClass {
  std::string instance;
  std::string className;
};

struct ClientWindow {
  Window window = None;
  // The client's process: the X-Resource extension's answer for the window's X client, else
  // _NET_WM_PID (which any client may set to anything).
  std::optional<Pid> pid;
  // 0 for windows people work in (normal, dialog, untyped); another number for docks,
  // desktops, menus, notifications and splash screens.
  std::int64_t layer = 0;
  std::optional<WindowClass> windowClass;
  std::optional<std::string> applicationId;  // _GTK_APPLICATION_ID
};

class X11Clients {
 public:
  explicit X11Clients(X11Connection& x) : x_(x) {}

  // Whether an EWMH window manager runs (it names itself on the root window).
  bool ewmh();
  // The running EWMH manager's name as it gives it (_NET_WM_NAME of its check window), valid
  // UTF-8; empty when it gives none; no value when no manager runs.
  std::optional<std::string> managerName();
  // The clients, front to back: _NET_CLIENT_LIST_STACKING (else _NET_CLIENT_LIST), or without
  // an EWMH window manager (or with a list past MAX_LISTED) the top-level windows that carry
  // WM_STATE. The reference lasts until the next call.
  const std::vector<ClientWindow>& clients();
  // The owner's pid, as clients() says it, also for a window that is not listed.
  std::optional<Pid> pidOf(Window window);

  // The active window (_NET_ACTIVE_WINDOW, or the input focus without an EWMH manager).
  Window active();
  // Asks the window manager to activate `window`, as a pager would (source indication 2).
  bool activate(Window window);

  X11Connection& connection() { return x_; }

  // After a new connection: what was read on the old one means nothing any more.
  void forget();

 private:
  // The client list as the root window states it now, front to back; none when there is no
  // EWMH manager or its list is not to be believed.
  std::optional<std::vector<Window>> statedList();
  // Whether the root window's client list or its manager may have changed since the last call:
  // the change events that have arrived, taken off the queue. No round trip.
  bool listMayHaveChanged();
  std::vector<Window> wmStateWindows(const std::vector<Window>& topLevels);
  std::vector<ClientWindow> describe(const std::vector<Window>& windows);
  std::int64_t layerOf(const std::optional<Property>& types);
  Window topLevelOf(Window window);

  X11Connection& x_;
  // What clients() last read, and what it read it from: the stated list, or the root's
  // children when the tree was searched.
  std::vector<ClientWindow> clients_;
  std::optional<std::pair<bool, std::vector<Window>>> source_;
  Window supportingCheck_ = None;
  bool watchingRoot_ = false;
};

}  // namespace corvane::x11
