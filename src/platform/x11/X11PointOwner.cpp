#include "platform/x11/X11PointOwner.hpp"

#include <cmath>
#include <deque>
#include <set>

#include "platform/x11/X11Accessibility.hpp"
#include "text/Unicode.hpp"

namespace corvane::x11 {
namespace {

// A manager's frame holds its client a level or two down; an unmanaged window has none.
constexpr int MAX_FRAME_DEPTH = 4;
constexpr std::size_t MAX_FRAME_WINDOWS = 64;

std::vector<Window> childrenOf(Display* d, Window window) {
  Window rootReturn = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, window, &rootReturn, &parent, &children, &count)) return {};
  std::vector<Window> list(children, children + count);
  if (children) XFree(children);
  return list;
}

// The client window inside the frame `top`: `top` itself or a descendant listed as a client.
std::optional<ClientWindow> clientIn(Display* d, Window top, const std::vector<ClientWindow>& clients) {
  std::set<Window> listed;
  for (const ClientWindow& c : clients) listed.insert(c.window);
  std::deque<std::pair<Window, int>> pending{{top, 0}};
  std::size_t seen = 0;
  while (!pending.empty() && seen++ < MAX_FRAME_WINDOWS) {
    const auto [window, depth] = pending.front();
    pending.pop_front();
    if (listed.contains(window)) {
      for (const ClientWindow& c : clients) {
        if (c.window == window) return c;
      }
    }
    if (depth >= MAX_FRAME_DEPTH) continue;
    for (const Window child : childrenOf(d, window)) pending.emplace_back(child, depth + 1);
  }
  return std::nullopt;
}

std::string titleOf(X11Connection& x, Window window) {
  if (auto name = x.text(window, "_NET_WM_NAME")) return text::repairUtf8(*name);
  return text::repairUtf8(x.text(window, "WM_NAME").value_or(""));
}

}  // namespace

std::optional<std::vector<WindowAtPoint>> windowAtPoint(X11Clients& clients, Point point) {
  X11Connection& x = clients.connection();
  Display* d = x.display();
  if (!d || !x.alive()) return std::nullopt;
  const std::vector<ClientWindow> listed = clients.clients();
  x.clearErrors();
  int atX = 0, atY = 0;
  Window top = None;
  // The server's own hit test: the topmost mapped child of the root at the point, its shape
  // included.
  if (!XTranslateCoordinates(d, x.root(), x.root(), static_cast<int>(std::floor(point.x)),
                             static_cast<int>(std::floor(point.y)), &atX, &atY, &top)) {
    return std::nullopt;
  }
  if (top == None) return std::vector<WindowAtPoint>{};
  const std::optional<ClientWindow> client = clientIn(d, top, listed);
  if (!x.syncOk() && !x.alive()) return std::nullopt;
  if (!client) return std::vector<WindowAtPoint>{{Element(), std::nullopt, titleOf(x, top)}};
  Element element;
  if (client->pid) element = X11Accessibility::windowElement(*client->pid, client->window);
  return std::vector<WindowAtPoint>{{element, client->pid, titleOf(x, client->window)}};
}

}  // namespace corvane::x11
