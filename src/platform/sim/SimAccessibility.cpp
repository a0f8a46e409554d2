// Accessibility over the world: elements for apps, windows and window parts; reads, writes and
// actions, each journaled. A window's unreadable and undecodable attributes apply here, where
// attributes are read; what a write does is the world's rule.

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/sim/SimAdapters.hpp"

namespace corvane::sim {
namespace {

enum class ElementKind { application, window, child };

class SimElement final : public ElementHandle {
 public:
  SimElement(ElementKind kind, Pid pid, WindowSerial window, size_t child, double timeout)
      : kind(kind), pid(pid), window(window), child(child), timeout(timeout) {}

  bool sameElement(const ElementHandle& other) const override {
    const auto* o = dynamic_cast<const SimElement*>(&other);
    return o && o->kind == kind && o->pid == pid && o->window == window && o->child == child;
  }

  const ElementKind kind;
  const Pid pid;
  const WindowSerial window;  // for windows and their children
  const size_t child;         // for children: the index among the window's scenario children
  double timeout;             // the messaging time-out, seconds
};

Element makeElement(ElementKind kind, Pid pid, WindowSerial window, size_t child, double timeout) {
  return Element(std::make_shared<SimElement>(kind, pid, window, child, timeout));
}

SimElement* simElement(const Element& element) {
  return dynamic_cast<SimElement*>(element.handle());
}

bool listed(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

JSON valueForJournal(const AXValue& value) {
  if (const bool* b = std::get_if<bool>(&value)) return *b;
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* p = std::get_if<Point>(&value)) {
    return JSON::array({journalNumber(p->x), journalNumber(p->y)});
  }
  if (const auto* z = std::get_if<Size>(&value)) {
    return JSON::array({journalNumber(z->width), journalNumber(z->height)});
  }
  return JSON::object({{"elements", JSON(std::get<ElementList>(value).size())}});
}

// False when the call cannot reach the element (untrusted, its app gone or hung, its window
// gone); a hung app has spent the messaging time-out by then.
bool reach(SimWorld& world, const SimElement& e, std::string_view call, std::string_view name) {
  if (!world.reachApp(e.pid, e.timeout, call, name)) return false;
  return e.kind == ElementKind::application || world.windows().window(e.window) != nullptr;
}

std::optional<AXValue> readApp(const SimWorld& world, const SimElement& e, const SimApp& a,
                               std::string_view name) {
  if (name == "AXRole") return std::string("AXApplication");
  if (name == "AXTitle") {
    if (!a.spec.name) return std::nullopt;
    return *a.spec.name;
  }
  if (name == "AXFrontmost") return world.front() == a.spec.pid;
  if (name == "AXWindows" || name == "AXChildren") {
    ElementList list;
    for (auto serial : world.windows().windowsOf(a.spec.pid)) {
      list.push_back(makeElement(ElementKind::window, a.spec.pid, serial, 0, e.timeout));
    }
    return list;
  }
  return std::nullopt;
}

std::optional<AXValue> readWindow(const SimWorld& world, const SimElement& e, const SimWindow& w,
                                  std::string_view name) {
  if (listed(w.spec.unreadable, name)) return std::nullopt;
  if (listed(w.spec.undecodable, name)) {
    // A value of the wrong kind: a truth value where text belongs, text anywhere else.
    if (name == "AXTitle" || name == "AXRole" || name == "AXSubrole") return true;
    return std::string("undecodable");
  }
  if (name == "AXRole") return std::string("AXWindow");
  if (name == "AXSubrole") return std::string("AXStandardWindow");
  if (name == "AXTitle") return w.spec.title;
  if (name == "AXPosition") return w.spec.frame.origin();
  if (name == "AXSize") return w.spec.frame.size();
  if (name == "AXMinimized") return w.spec.minimized;
  if (name == "AXMain") return world.isMain(w);
  if (name == "AXFocused") return world.keyWindow() == w.serial;
  if (name == "AXChildren") {
    ElementList list;
    const bool toolbar = world.toolbarShown(w);
    for (size_t i = 0; i < w.spec.children.size(); ++i) {
      if (!toolbar && w.spec.children[i] == "AXToolbar") continue;
      list.push_back(makeElement(ElementKind::child, w.pid, w.serial, i, e.timeout));
    }
    return list;
  }
  return std::nullopt;
}

std::optional<AXValue> readChild(const SimWorld& world, const SimWindow& w, size_t child,
                                 std::string_view name) {
  if (child >= w.spec.children.size()) return std::nullopt;
  const ChildRole& role = w.spec.children[child];
  // A hidden title bar is no element at all until it shows again.
  if (role == "AXToolbar" && !world.toolbarShown(w)) return std::nullopt;
  if (name == "AXRole") {
    if (!role) return std::nullopt;
    return *role;
  }
  if (name == "AXValue" && role == "AXTextArea" && w.spec.document) return *w.spec.document;
  return std::nullopt;
}

// The journal's description of the element a write or action went to.
void describeTarget(const SimWorld& world, const SimElement& e, JSON::Object& out) {
  out["pid"] = JSON(e.pid);
  out["element"] = JSON(e.kind == ElementKind::application ? "app"
                        : e.kind == ElementKind::window    ? "window"
                                                           : "child");
  if (e.kind == ElementKind::application) return;
  const SimWindow* w = world.windows().window(e.window);
  out["window"] = w ? JSON(w->spec.title) : JSON();
}

// A write's effect on the world; false when the attribute cannot be written with that value.
bool write(SimWorld& world, const SimElement& e, std::string_view name, const AXValue& value) {
  if (e.kind == ElementKind::application) {
    if (name != "AXFrontmost" || value != AXValue(true)) return false;
    world.requestFocus(e.pid, FocusRequest::activate);
    return true;
  }
  if (e.kind != ElementKind::window || !world.windows().window(e.window)) return false;
  if (name == "AXMain" && value == AXValue(true)) {
    world.requestFocus(e.pid, FocusRequest::makeMain, e.window);
  } else if (name == "AXMinimized" && std::holds_alternative<bool>(value)) {
    world.setMinimized(e.window, std::get<bool>(value));
  } else if (name == "AXPosition" && std::holds_alternative<Point>(value)) {
    world.moveWindow(e.window, std::get<Point>(value));
  } else if (name == "AXSize" && std::holds_alternative<Size>(value)) {
    world.resizeWindow(e.window, std::get<Size>(value));
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool SimAccessibility::isTrusted() { return world_.enter().grants().accessibility; }

void SimAccessibility::promptForTrust() { world_.enter().promptAccessibility(); }

Element SimAccessibility::applicationElement(Pid pid) {
  return makeElement(ElementKind::application, pid, 0, 0,
                     world_.enter().scenario().messagingTimeout);
}

void SimAccessibility::setMessagingTimeout(const Element& element, double seconds) {
  const SimWorld& world = world_.enter();
  SimElement* e = simElement(element);
  if (!e || !(seconds >= 0) || !std::isfinite(seconds)) return;
  // As on the Mac, zero means the system-wide default again.
  e->timeout = seconds > 0 ? seconds : world.scenario().messagingTimeout;
}

std::optional<AXValue> SimAccessibility::attribute(const Element& element, std::string_view name) {
  SimWorld& world = world_.enter();
  const SimElement* e = simElement(element);
  if (!e || !reach(world, *e, "read", name)) return std::nullopt;
  // The call may have let time pass and the timeline change the desktop: look again.
  const SimApp* a = world.windows().app(e->pid);
  if (!a) return std::nullopt;
  if (e->kind == ElementKind::application) return readApp(world, *e, *a, name);
  const SimWindow* w = world.windows().window(e->window);
  if (!w) return std::nullopt;
  if (e->kind == ElementKind::window) return readWindow(world, *e, *w, name);
  return readChild(world, *w, e->child, name);
}

bool SimAccessibility::setAttribute(const Element& element, std::string_view name,
                                    const AXValue& value) {
  SimWorld& world = world_.enter();
  const SimElement* e = simElement(element);
  if (!e) return false;
  JSON::Object line{{"attribute", JSON(name)}, {"value", valueForJournal(value)}};
  describeTarget(world, *e, line);
  const bool ok = reach(world, *e, "set", name) && world.windows().app(e->pid) &&
                  write(world, *e, name, value);
  line["ok"] = JSON(ok);
  world.write("axSet", std::move(line));
  return ok;
}

bool SimAccessibility::performAction(const Element& element, std::string_view action) {
  SimWorld& world = world_.enter();
  const SimElement* e = simElement(element);
  if (!e) return false;
  JSON::Object line{{"action", JSON(action)}};
  describeTarget(world, *e, line);
  bool ok = reach(world, *e, "action", action) && e->kind == ElementKind::window &&
            action == "AXRaise";
  if (ok) {
    ok = world.windows().app(e->pid) && world.windows().window(e->window);
    if (ok) world.requestFocus(e->pid, FocusRequest::raise, e->window);
  }
  line["ok"] = JSON(ok);
  world.write("axAction", std::move(line));
  return ok;
}

Element windowElement(Pid pid, WindowSerial serial) {
  return makeElement(ElementKind::window, pid, serial, 0, 0);
}

std::optional<WindowSerial> windowSerialOf(const Element& element) {
  const SimElement* e = element ? simElement(element) : nullptr;
  if (!e || e->kind != ElementKind::window) return std::nullopt;
  return e->window;
}

}  // namespace corvane::sim
