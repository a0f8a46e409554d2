#include "platform/x11/X11Clients.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

#include "platform/x11/X11Batch.hpp"
#include "text/Unicode.hpp"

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

constexpr const char* SUPPORTING_CHECK = "_NET_SUPPORTING_WM_CHECK";

Window firstWindow(const PropertyReply& reply) {
  const auto& v = reply.value;
  return v && v->format == 32 && !v->items.empty() ? static_cast<Window>(v->items[0]) : None;
}

std::optional<WindowClass> classFrom(const std::optional<Property>& p) {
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

std::optional<Pid> claimedPid(const std::optional<Property>& p) {
  if (!p || p->format != 32 || p->items.empty()) return std::nullopt;
  const unsigned long pid = p->items[0];
  if (pid == 0 || pid > 0x7fffffff) return std::nullopt;
  return static_cast<Pid>(pid);
}

}  // namespace

bool X11Clients::ewmh() {
  const Atom check = x_.atom(SUPPORTING_CHECK);
  const auto root = readProperties(x_, {{x_.root(), check, 1}});
  const Window manager = root.empty() ? None : firstWindow(root[0]);
  if (manager == None) return false;
  // A stale property from a manager that has gone points at a window that no longer says so.
  const auto self = readProperties(x_, {{manager, check, 1}});
  return !self.empty() && firstWindow(self[0]) == manager;
}

std::optional<std::string> X11Clients::managerName() {
  const Atom check = x_.atom(SUPPORTING_CHECK);
  const auto root = readProperties(x_, {{x_.root(), check, 1}});
  const Window manager = root.empty() ? None : firstWindow(root[0]);
  if (manager == None) return std::nullopt;
  const auto own = readProperties(x_, {{manager, check, 1}, {manager, x_.atom("_NET_WM_NAME"), 64}});
  if (own.size() < 2 || firstWindow(own[0]) != manager) return std::nullopt;
  const auto& name = own[1].value;
  if (!name || name->format != 8 || name->type != x_.atom("UTF8_STRING")) return std::string();
  return text::repairUtf8(name->bytes);
}

void X11Clients::forget() {
  clients_.clear();
  source_.reset();
  supportingCheck_ = None;
  watchingRoot_ = false;
}

bool X11Clients::listMayHaveChanged() {
  Display* d = x_.display();
  if (!d) return true;
  if (!watchingRoot_) {
    // Asked before the first read, so that every later change of the list is announced.
    XSelectInput(d, x_.root(), PropertyChangeMask);
    watchingRoot_ = true;
    return true;
  }
  XEventsQueued(d, QueuedAfterFlush);
  struct Watched {
    Window root, manager;
  } watched{x_.root(), supportingCheck_};
  const auto isWatched = [](Display*, XEvent* e, XPointer arg) -> Bool {
    const auto* w = reinterpret_cast<const Watched*>(arg);
    // Every property change of the root is taken off the queue, so none piles up.
    return (e->type == PropertyNotify && e->xproperty.window == w->root) ||
           (e->type == DestroyNotify && e->xdestroywindow.window == w->manager);
  };
  const Atom stacking = x_.atom("_NET_CLIENT_LIST_STACKING"), list = x_.atom("_NET_CLIENT_LIST"),
             check = x_.atom(SUPPORTING_CHECK);
  bool changed = false;
  XEvent event;
  while (XCheckIfEvent(d, &event, isWatched, reinterpret_cast<XPointer>(&watched))) {
    if (event.type == DestroyNotify) changed = true;
    const Atom a = event.xproperty.atom;
    if (event.type == PropertyNotify && (a == stacking || a == list || a == check)) changed = true;
  }
  return changed;
}

std::optional<std::vector<Window>> X11Clients::statedList() {
  const Atom check = x_.atom(SUPPORTING_CHECK);
  std::vector<PropertyRead> reads{
      {x_.root(), check, 1},
      {x_.root(), x_.atom("_NET_CLIENT_LIST_STACKING"), long(MAX_LISTED)},
      {x_.root(), x_.atom("_NET_CLIENT_LIST"), long(MAX_LISTED)},
  };
  // The manager's own window confirms that it still runs: asked in the same batch once known.
  if (supportingCheck_ != None) reads.push_back({supportingCheck_, check, 1});
  const std::vector<PropertyReply> replies = readProperties(x_, reads);
  if (replies.size() < 3) return std::nullopt;
  const Window manager = firstWindow(replies[0]);
  Window self = None;
  if (manager != None && manager == supportingCheck_) {
    self = replies.size() > 3 ? firstWindow(replies[3]) : None;
  } else if (manager != None) {
    // Its end is announced from now on; a window that is gone already fails the read below.
    if (Display* d = x_.display()) XSelectInput(d, manager, StructureNotifyMask);
    const auto again = readProperties(x_, {{manager, check, 1}});
    if (!again.empty()) self = firstWindow(again[0]);
  }
  supportingCheck_ = manager;
  if (manager == None || self != manager) return std::nullopt;
  const PropertyReply& list = replies[1].value ? replies[1] : replies[2];
  if (!list.value || list.value->format != 32 || list.truncated) return std::nullopt;
  // The property lists bottom to top.
  return std::vector<Window>(list.value->items.rbegin(), list.value->items.rend());
}

const std::vector<ClientWindow>& X11Clients::clients() {
  // The same list as last time: the same windows, whose owner, type and class do not change.
  if (!listMayHaveChanged() && source_ && source_->first) return clients_;
  if (auto stated = statedList()) {
    if (source_ && source_->first && source_->second == *stated) return clients_;
    clients_ = describe(*stated);
    source_.emplace(true, std::move(*stated));
    return clients_;
  }
  // Without a list to go by, the tree is searched every time: a manager without EWMH sets
  // WM_STATE without changing anything else the list could be keyed on.
  source_.reset();
  clients_.clear();
  const auto tree = queryTrees(x_, {x_.root()});
  if (tree.empty() || !tree[0].exists) return clients_;
  std::vector<Window> topLevels(tree[0].children.rbegin(), tree[0].children.rend());
  if (topLevels.size() > MAX_LISTED) topLevels.resize(MAX_LISTED);
  clients_ = describe(wmStateWindows(topLevels));
  return clients_;
}

std::vector<Window> X11Clients::wmStateWindows(const std::vector<Window>& topLevels) {
  // One level of the tree at a time, all its windows in one batch: the client of a top-level
  // window is the first one at the shallowest depth that carries WM_STATE.
  struct Node {
    Window window;
    std::size_t top;
  };
  std::vector<Window> clientOf(topLevels.size(), None);
  std::vector<Node> level;
  for (std::size_t i = 0; i < topLevels.size(); ++i) level.push_back({topLevels[i], i});
  const Atom wmState = x_.atom("WM_STATE");
  for (int depth = 0; depth <= CLIENT_SEARCH_DEPTH && !level.empty(); ++depth) {
    std::vector<PropertyRead> reads;
    std::vector<Window> windows;
    for (const Node& n : level) {
      reads.push_back({n.window, wmState, 2});
      windows.push_back(n.window);
    }
    const auto states = readProperties(x_, reads);
    const auto trees = depth < CLIENT_SEARCH_DEPTH ? queryTrees(x_, windows) : std::vector<TreeReply>{};
    if (states.size() != level.size()) break;
    std::vector<Node> next;
    for (std::size_t i = 0; i < level.size(); ++i) {
      const Node& n = level[i];
      if (clientOf[n.top] != None) continue;
      if (states[i].value) {
        clientOf[n.top] = n.window;
        continue;
      }
      if (i >= trees.size()) continue;
      // Children from the top of their stack down.
      for (auto c = trees[i].children.rbegin(); c != trees[i].children.rend(); ++c) {
        if (next.size() < MAX_LISTED) next.push_back({*c, n.top});
      }
    }
    std::erase_if(next, [&](const Node& n) { return clientOf[n.top] != None; });
    level = std::move(next);
  }
  std::vector<Window> found;
  for (const Window w : clientOf) {
    if (w != None) found.push_back(w);
  }
  return found;
}

std::vector<ClientWindow> X11Clients::describe(const std::vector<Window>& windows) {
  const Atom pid = x_.atom("_NET_WM_PID"), type = x_.atom("_NET_WM_WINDOW_TYPE"),
             appId = x_.atom("_GTK_APPLICATION_ID");
  constexpr std::size_t READS = 4;
  std::vector<PropertyRead> reads;
  reads.reserve(windows.size() * READS);
  for (const Window w : windows) {
    reads.insert(reads.end(), {{w, pid, 1}, {w, type, 16}, {w, XA_WM_CLASS, 1024}, {w, appId, 256}});
  }
  const std::vector<PropertyReply> replies = readProperties(x_, reads);
  if (replies.size() != reads.size()) return {};
  // Ids that are no windows (gone, or never were) drop out here.
  std::vector<std::size_t> present;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (replies[i * READS].windowExists) present.push_back(i);
  }
  std::vector<XID> ids;
  for (const std::size_t i : present) ids.push_back(windows[i]);
  // The pid the X server knows for the window's client beats the one the window claims: any
  // client can claim any pid.
  const std::vector<std::optional<Pid>> creators = creatorPids(x_, ids);
  std::vector<ClientWindow> described;
  for (std::size_t k = 0; k < present.size(); ++k) {
    const std::size_t i = present[k];
    const PropertyReply* r = &replies[i * READS];
    ClientWindow c;
    c.window = windows[i];
    c.pid = creators[k] ? creators[k] : claimedPid(r[0].value);
    c.layer = layerOf(r[1].value);
    c.windowClass = classFrom(r[2].value);
    if (r[3].value && r[3].value->format == 8 && !r[3].value->bytes.empty()) {
      c.applicationId = r[3].value->bytes;
    }
    described.push_back(std::move(c));
  }
  return described;
}

std::int64_t X11Clients::layerOf(const std::optional<Property>& types) {
  if (!types || types->format != 32 || types->items.empty()) return 0;
  // The first type the window lists is the one it prefers.
  const Atom preferred = types->items[0];
  for (const TypeLayer& t : TYPE_LAYERS) {
    if (preferred == x_.atom(t.atom)) return t.layer;
  }
  return 0;
}

std::optional<Pid> X11Clients::pidOf(Window window) {
  for (const ClientWindow& c : clients()) {
    if (c.window == window) return c.pid;
  }
  const auto described = describe({window});
  return described.empty() ? std::nullopt : described.front().pid;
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
