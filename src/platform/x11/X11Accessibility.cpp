#include "platform/x11/X11Accessibility.hpp"

#include <X11/Xutil.h>

#include <algorithm>

#include "platform/x11/X11Batch.hpp"
#include "os/linux/ProcFs.hpp"
#include "platform/x11/X11WindowServer.hpp"

namespace corvane::x11 {
namespace {

class X11Element final : public ElementHandle {
 public:
  X11Element(Pid pid, Window window) : pid(pid), window(window) {}
  bool sameElement(const ElementHandle& other) const override {
    const auto* o = dynamic_cast<const X11Element*>(&other);
    return o && o->pid == pid && o->window == window;
  }
  const Pid pid;
  const Window window;  // None for an app's element
  double timeout = 0;   // kept for the interface: X answers come from the server, not the app
};

X11Element* handleOf(const Element& element) {
  return element ? dynamic_cast<X11Element*>(element.handle()) : nullptr;
}

template <typename T>
std::optional<AXValue> toValue(std::optional<T> value) {
  if (!value) return std::nullopt;
  return AXValue(std::move(*value));
}

}  // namespace

std::optional<Accessibility::MissingCapability> X11Accessibility::missingCapability() {
  if (!clients_.connection().alive()) {
    return MissingCapability{"The connection to the X server was lost.",
                             "Restart this server once the X server runs again."};
  }
  if (clients_.connection().hasXTest) return std::nullopt;
  return MissingCapability{
      "The X server at DISPLAY=" + clients_.connection().name() +
          " lacks the XTEST extension, so no key or pointer input can be sent.",
      "Start the X server with the XTEST extension enabled (Xorg and Xvfb have it unless started "
      "with -extension XTEST), then restart this server."};
}

Element X11Accessibility::windowElement(Pid pid, Window window) {
  return Element(std::make_shared<X11Element>(pid, window));
}

Element X11Accessibility::applicationElement(Pid pid) {
  return Element(std::make_shared<X11Element>(pid, None));
}

void X11Accessibility::setMessagingTimeout(const Element& element, double seconds) {
  if (auto* h = handleOf(element)) h->timeout = seconds;
}

std::optional<AXValue> X11Accessibility::attribute(const Element& element, std::string_view name) {
  X11Connection::CallGuard guard(clients_.connection());
  const X11Element* h = handleOf(element);
  if (!h || !clients_.connection().alive()) return std::nullopt;
  return h->window == None ? appAttribute(h->pid, name) : windowAttribute(h->window, name);
}

std::optional<AXValue> X11Accessibility::appAttribute(Pid pid, std::string_view name) {
  const std::vector<Window> windows = windowsOfPid(clients_, pid, true);
  if (windows.empty() && !os::processRuns(pid)) return std::nullopt;
  if (name == "AXWindows") {
    ElementList list;
    for (const Window w : windows) list.emplace_back(std::make_shared<X11Element>(pid, w));
    return list;
  }
  if (name == "AXFrontmost") {
    const Window active = clients_.active();
    return active != None && clients_.pidOf(active) == pid;
  }
  if (name == "AXTitle") {
    if (const auto app = X11WindowServer(clients_).runningApp(pid); app && app->name) return *app->name;
  }
  return std::nullopt;
}

std::optional<bool> X11Accessibility::minimized(Window window) {
  X11Connection& x = clients_.connection();
  const auto replies =
      readProperties(x, {{window, x.atom("_NET_WM_STATE"), 64}, {window, x.atom("WM_STATE"), 2}});
  if (replies.size() != 2 || !replies[0].windowExists) return std::nullopt;
  const auto& state = replies[0].value;
  const Atom hidden = x.atom("_NET_WM_STATE_HIDDEN");
  if (state && state->format == 32 &&
      std::find(state->items.begin(), state->items.end(), hidden) != state->items.end()) {
    return true;
  }
  const auto& wmState = replies[1].value;
  return wmState && wmState->format == 32 && !wmState->items.empty() &&
         wmState->items[0] == IconicState;
}

std::optional<std::string> X11Accessibility::title(Window window) {
  X11Connection& x = clients_.connection();
  // One round trip that also says whether the window is there; the older WM_NAME only for the
  // few clients that lack _NET_WM_NAME.
  const auto replies = readProperties(x, {{window, x.atom("_NET_WM_NAME"), 1024}});
  if (replies.empty() || !replies[0].windowExists) return std::nullopt;
  const auto& name = replies[0].value;
  if (name && name->format == 8 && name->type == x.atom("UTF8_STRING")) return name->bytes;
  return x.text(window, "WM_NAME").value_or("");
}

std::optional<AXValue> X11Accessibility::windowAttribute(Window window, std::string_view name) {
  X11Connection& x = clients_.connection();
  // The two a listing reads of every window answer for the window's existence themselves.
  if (name == "AXTitle") return toValue(title(window));
  if (name == "AXMinimized") return toValue(minimized(window));
  if (name == "AXPosition" || name == "AXSize") {
    // Read together in one round trip, which also says whether the window is there.
    const std::optional<WindowGeometry> g = windowGeometry(x, window);
    if (!g) return std::nullopt;
    if (name == "AXSize") return Size{double(g->width), double(g->height)};
    return Point{double(g->rootX), double(g->rootY)};
  }
  if (!x.exists(window)) return std::nullopt;
  if (name == "AXRole") return std::string("AXWindow");
  if (name == "AXChildren") return ElementList{};
  if (name == "AXMinimized") return minimized(window);
  if (name == "AXMain") return clients_.active() == window;
  return std::nullopt;
}

bool X11Accessibility::unminimize(Window window) {
  Display* d = clients_.connection().display();
  if (!d) return false;
  clients_.connection().clearErrors();
  XMapRaised(d, window);
  if (!clients_.connection().syncOk()) return false;
  return clients_.activate(window);
}

bool X11Accessibility::setAttribute(const Element& element, std::string_view name,
                                    const AXValue& value) {
  X11Connection::CallGuard guard(clients_.connection());
  const X11Element* h = handleOf(element);
  const bool* flag = std::get_if<bool>(&value);
  if (!h || !flag || !clients_.connection().alive()) return false;
  if (h->window == None) {
    if (name != "AXFrontmost" || !*flag) return false;
    const std::vector<Window> windows = windowsOfPid(clients_, h->pid, true);
    return !windows.empty() && clients_.activate(windows.front());
  }
  if (name == "AXMain" && *flag) return clients_.activate(h->window);
  if (name == "AXMinimized") {
    if (!*flag) return unminimize(h->window);
    Display* d = clients_.connection().display();
    if (!d) return false;
    clients_.connection().clearErrors();
    XIconifyWindow(d, h->window, DefaultScreen(d));
    return clients_.connection().syncOk();
  }
  return false;
}

bool X11Accessibility::performAction(const Element& element, std::string_view action) {
  X11Connection::CallGuard guard(clients_.connection());
  const X11Element* h = handleOf(element);
  Display* d = clients_.connection().display();
  if (!h || h->window == None || action != "AXRaise" || !d) return false;
  clients_.connection().clearErrors();
  XRaiseWindow(d, h->window);
  return clients_.connection().syncOk();
}

std::optional<Window> X11Accessibility::windowOf(const Element& element) {
  const X11Element* h = handleOf(element);
  if (!h || h->window == None) return std::nullopt;
  return h->window;
}

}  // namespace corvane::x11
