#include "platform/x11/X11Clients.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <algorithm>
#include <memory>

namespace corvane::x11 {
namespace {

// Layers by window type, for the types that are not ordinary windows.
struct TypeLayer {
  const char* atom;
  std::int64_t layer;
};
constexpr TypeLayer TYPE_LAYERS[] = {
    {"_NET_WM_WINDOW_TYPE_DESKTOP", -1000},     {"_NET_WM_WINDOW_TYPE_DOCK", 20},
    {"_NET_WM_WINDOW_TYPE_TOOLBAR", 3},         {"_NET_WM_WINDOW_TYPE_UTILITY", 3},
    {"_NET_WM_WINDOW_TYPE_MENU", 24},           {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", 101},
    {"_NET_WM_WINDOW_TYPE_POPUP_MENU", 101},    {"_NET_WM_WINDOW_TYPE_TOOLTIP", 102},
    {"_NET_WM_WINDOW_TYPE_COMBO", 101},         {"_NET_WM_WINDOW_TYPE_DND", 500},
    {"_NET_WM_WINDOW_TYPE_NOTIFICATION", 102},  {"_NET_WM_WINDOW_TYPE_SPLASH", 110},
};

// How deep to look for the client inside a frame: reparenting managers use one or two levels.
constexpr int CLIENT_SEARCH_DEPTH = 3;

}  // namespace

bool X11Clients::ewmh() {
  const auto check = x_.longs(x_.root(), "_NET_SUPPORTING_WM_CHECK");
  if (!check || check->empty()) return false;
  // A stale property from a manager that has gone points at a window that no longer says so.
  const auto self = x_.longs(static_cast<Window>((*check)[0]), "_NET_SUPPORTING_WM_CHECK");
  return self && !self->empty() && (*self)[0] == (*check)[0];
}

std::vector<Window> X11Clients::frontToBack() {
  if (ewmh()) {
    auto stacking = x_.longs(x_.root(), "_NET_CLIENT_LIST_STACKING");
    if (!stacking) stacking = x_.longs(x_.root(), "_NET_CLIENT_LIST");
    if (stacking) {
      // The property lists bottom to top.
      std::vector<Window> windows(stacking->rbegin(), stacking->rend());
      return windows;
    }
  }
  return wmStateWindows();
}

std::vector<Window> X11Clients::wmStateWindows() {
  std::vector<Window> found;
  Display* d = x_.display();
  if (!d) return found;
  Window rootReturn = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  x_.clearErrors();
  if (!XQueryTree(d, x_.root(), &rootReturn, &parent, &children, &count)) return found;
  std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
  // Bottom to top as the server stacks them.
  for (unsigned int i = count; i-- > 0;) {
    const Window client = clientBelow(children[i], CLIENT_SEARCH_DEPTH);
    if (client != None) found.push_back(client);
  }
  return found;
}

Window X11Clients::clientBelow(Window frame, int depth) {
  if (x_.property(frame, x_.atom("WM_STATE"), 2)) return frame;
  if (depth == 0) return None;
  Display* d = x_.display();
  if (!d) return None;
  Window rootReturn = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, frame, &rootReturn, &parent, &children, &count)) return None;
  std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
  for (unsigned int i = count; i-- > 0;) {
    const Window client = clientBelow(children[i], depth - 1);
    if (client != None) return client;
  }
  return None;
}

std::optional<Pid> X11Clients::pidOf(Window window) {
  const auto pid = x_.longs(window, "_NET_WM_PID");
  if (pid && !pid->empty() && (*pid)[0] > 0 && (*pid)[0] <= 0x7fffffff) {
    return static_cast<Pid>((*pid)[0]);
  }
  Display* d = x_.display();
  if (!d || !x_.hasXRes) return std::nullopt;
  XResClientIdSpec query{window, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  x_.clearErrors();
  const Status status = XResQueryClientIds(d, 1, &query, &count, &values);
  std::optional<Pid> answer;
  if (status == Success && x_.syncOk()) {
    for (long i = 0; i < count; ++i) {
      const pid_t p = XResGetClientPid(&values[i]);
      if (p > 0) answer = p;
    }
  }
  if (values) XResClientIdsDestroy(count, values);
  return answer;
}

std::int64_t X11Clients::layerOf(Window window) {
  const auto types = x_.longs(window, "_NET_WM_WINDOW_TYPE");
  if (!types || types->empty()) return 0;
  // The first type the window lists is the one it prefers.
  const Atom preferred = (*types)[0];
  for (const TypeLayer& t : TYPE_LAYERS) {
    if (preferred == x_.atom(t.atom)) return t.layer;
  }
  return 0;
}

bool X11Clients::isNormal(Window window) { return layerOf(window) == 0; }

std::optional<WindowClass> X11Clients::classOf(Window window) {
  const auto p = x_.property(window, XA_WM_CLASS, 1024);
  if (!p || p->format != 8 || p->bytes.empty()) return std::nullopt;
  // Two texts, each ending in a zero byte: the instance, then the class.
  const std::string& b = p->bytes;
  const size_t split = b.find('\0');
  WindowClass c;
  c.instance = b.substr(0, split);
  if (split != std::string::npos) {
    c.className = b.substr(split + 1);
    if (const size_t end = c.className.find('\0'); end != std::string::npos) c.className.resize(end);
  }
  return c;
}

std::optional<std::string> X11Clients::applicationId(Window window) {
  auto id = x_.text(window, "_GTK_APPLICATION_ID");
  if (id && !id->empty()) return id;
  return std::nullopt;
}

Window X11Clients::active() {
  if (ewmh()) {
    const auto active = x_.longs(x_.root(), "_NET_ACTIVE_WINDOW");
    return active && !active->empty() ? static_cast<Window>((*active)[0]) : None;
  }
  Display* d = x_.display();
  if (!d) return None;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return topLevelOf(focus);
}

Window X11Clients::topLevelOf(Window window) {
  // The focus may sit on a child of the client; the client is the ancestor with WM_STATE.
  Display* d = x_.display();
  for (int depth = 0; d && window != None && window != PointerRoot && depth < 32; ++depth) {
    if (x_.property(window, x_.atom("WM_STATE"), 2)) return window;
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, window, &rootReturn, &parent, &children, &count)) return None;
    if (children) XFree(children);
    if (parent == rootReturn) return None;
    window = parent;
  }
  return None;
}

bool X11Clients::activate(Window window) {
  Display* d = x_.display();
  if (!d || !x_.exists(window)) return false;
  x_.clearErrors();
  if (ewmh()) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x_.atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // a pager or tool asks, not the app itself
    event.xclient.data.l[1] = static_cast<long>(x_.serverTime());
    event.xclient.data.l[2] = 0;
    XSendEvent(d, x_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    XRaiseWindow(d, window);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
  }
  return x_.syncOk();
}

}  // namespace corvane::x11
