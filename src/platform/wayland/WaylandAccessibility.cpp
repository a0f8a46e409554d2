#include "platform/wayland/WaylandAccessibility.hpp"

#include "os/linux/ProcFs.hpp"
#include "platform/wayland/WaylandWindowServer.hpp"

namespace corvane::wayland {
namespace {

class WaylandElement final : public ElementHandle {
 public:
  WaylandElement(Pid pid, std::shared_ptr<Toplevel> toplevel)
      : pid(pid), toplevel(std::move(toplevel)) {}
  bool sameElement(const ElementHandle& other) const override {
    const auto* o = dynamic_cast<const WaylandElement*>(&other);
    return o && o->pid == pid && o->toplevel == toplevel;
  }
  const Pid pid;
  const std::shared_ptr<Toplevel> toplevel;  // null for an app's element
};

const WaylandElement* handleOf(const Element& element) {
  return element ? dynamic_cast<const WaylandElement*>(element.handle()) : nullptr;
}

}  // namespace

std::optional<Accessibility::MissingCapability> WaylandAccessibility::missingCapability() {
  if (desktop_.alive()) return std::nullopt;
  return MissingCapability{"The connection to the Wayland compositor at WAYLAND_DISPLAY=" +
                               desktop_.displayName() + " was lost.",
                           "Call again once the compositor runs again."};
}

Element WaylandAccessibility::applicationElement(Pid pid) {
  return Element(std::make_shared<WaylandElement>(pid, nullptr));
}

Element WaylandAccessibility::windowElement(Pid pid, std::shared_ptr<Toplevel> toplevel) {
  return Element(std::make_shared<WaylandElement>(pid, std::move(toplevel)));
}

std::shared_ptr<Toplevel> WaylandAccessibility::toplevelOf(const Element& element) {
  const WaylandElement* h = handleOf(element);
  return h ? h->toplevel : nullptr;
}

std::optional<AXValue> WaylandAccessibility::attribute(const Element& element,
                                                       std::string_view name) {
  const WaylandElement* h = handleOf(element);
  if (!h || !desktop_.alive()) return std::nullopt;
  return h->toplevel ? windowAttribute(*h->toplevel, name) : appAttribute(h->pid, name);
}

std::optional<AXValue> WaylandAccessibility::appAttribute(Pid pid, std::string_view name) {
  const std::vector<DesktopWindow> windows = windowsOfPid(desktop_, pid);
  if (windows.empty() && !os::processRuns(pid)) return std::nullopt;
  if (name == "AXWindows") {
    ElementList list;
    for (const DesktopWindow& w : windows) list.emplace_back(std::make_shared<WaylandElement>(pid, w.toplevel));
    return list;
  }
  if (name == "AXFrontmost") {
    return std::any_of(windows.begin(), windows.end(),
                       [](const DesktopWindow& w) { return w.toplevel->state.activated; });
  }
  if (name == "AXTitle") {
    if (const auto app = WaylandWindowServer(desktop_).runningApp(pid); app && app->name) return *app->name;
  }
  return std::nullopt;
}

std::optional<AXValue> WaylandAccessibility::windowAttribute(const Toplevel& toplevel,
                                                             std::string_view name) {
  const std::optional<DesktopWindow> window = desktop_.window(toplevel);
  if (!window) return std::nullopt;  // closed
  const ToplevelState& state = toplevel.state;
  if (name == "AXTitle") return state.title;
  if (name == "AXMinimized") return state.minimized;
  if (name == "AXMain") return state.activated;
  if (name == "AXRole") return std::string("AXWindow");
  if (name == "AXChildren") return ElementList{};
  // Only a compositor with an IPC tells where a window is, and only its answer of this call
  // is believed: the pointer and capture go where the window is now.
  if (name == "AXPosition" || name == "AXSize") {
    const std::optional<Rect> frame = desktop_.placeNow(toplevel);
    if (!frame) return std::nullopt;
    if (name == "AXPosition") return frame->origin();
    return frame->size();
  }
  return std::nullopt;
}

bool WaylandAccessibility::activate(const Toplevel& toplevel) {
  WaylandSession* session = desktop_.session();
  if (!session || toplevel.closed) return false;
  if (toplevel.state.minimized) WaylandToplevels::setMinimized(toplevel, false);
  WaylandToplevels::activate(toplevel, session->seat());
  return session->connection().roundTrip();
}

bool WaylandAccessibility::setAttribute(const Element& element, std::string_view name,
                                        const AXValue& value) {
  const WaylandElement* h = handleOf(element);
  const bool* flag = std::get_if<bool>(&value);
  WaylandSession* session = desktop_.session();
  if (!h || !flag || !session || !desktop_.alive()) return false;
  if (!h->toplevel) {
    if (name != "AXFrontmost" || !*flag) return false;
    const std::vector<DesktopWindow> windows = windowsOfPid(desktop_, h->pid);
    return !windows.empty() && activate(*windows.front().toplevel);
  }
  if (h->toplevel->closed) return false;
  if (name == "AXMain" && *flag) return activate(*h->toplevel);
  if (name == "AXMinimized") {
    if (!*flag) return activate(*h->toplevel);
    WaylandToplevels::setMinimized(*h->toplevel, true);
    return session->connection().roundTrip();
  }
  return false;
}

bool WaylandAccessibility::performAction(const Element& element, std::string_view action) {
  const WaylandElement* h = handleOf(element);
  if (!h || !h->toplevel || action != "AXRaise" || !desktop_.alive()) return false;
  return activate(*h->toplevel);
}

}  // namespace corvane::wayland
