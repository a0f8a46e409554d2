#pragma once
// The top-level windows of the apps (the window manager's clients) and what X says about each:
// owner pid, window type, class, activity. Shared by the window list and accessibility.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Pid.hpp"
#include "platform/x11/X11Connection.hpp"

namespace corvane::x11 {

struct WindowClass {
  std::string instance;
  std::string className;
};

class X11Clients {
 public:
  explicit X11Clients(X11Connection& x) : x_(x) {}

  // Whether an EWMH window manager runs (it names itself on the root window).
  bool ewmh();
  // The clients, front to back: _NET_CLIENT_LIST_STACKING, or without an EWMH window manager
  // the top-level windows that carry WM_STATE.
  std::vector<Window> frontToBack();
  // The owner's pid: _NET_WM_PID, else the X-Resource extension's answer for the window's client.
  std::optional<Pid> pidOf(Window window);
  // 0 for windows people work in (normal, dialog, untyped); another number for docks, desktops,
  // menus, notifications and splash screens.
  std::int64_t layerOf(Window window);
  // Whether the window is of a type that makes its app a regular one.
  bool isNormal(Window window);
  std::optional<WindowClass> classOf(Window window);
  std::optional<std::string> applicationId(Window window);

  // The active window (_NET_ACTIVE_WINDOW, or the input focus without an EWMH manager).
  Window active();
  // Asks the window manager to activate `window`, as a pager would (source indication 2).
  bool activate(Window window);

  X11Connection& connection() { return x_; }

 private:
  std::vector<Window> wmStateWindows();
  Window clientBelow(Window frame, int depth);
  Window topLevelOf(Window window);

  X11Connection& x_;
};

}  // namespace corvane::x11
