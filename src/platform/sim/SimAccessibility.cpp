// The simulated desktop's accessibility interface: elements for apps, windows and window
// parts; reads, writes and actions; trust and its prompt; hung apps that spend the messaging
// time-out on every call.

#include <algorithm>
#include <cmath>

#include "platform/sim/SimDesktop.hpp"

namespace corvane::sim {

class SimDesktop::SimElement final : public ElementHandle {
 public:
  SimElement(ElementKind kind, Pid pid, std::uint64_t window, size_t child, double timeout)
      : kind(kind), pid(pid), window(window), child(child), timeout(timeout) {}

  bool sameElement(const ElementHandle& other) const override {
    const auto* o = dynamic_cast<const SimElement*>(&other);
    return o && o->kind == kind && o->pid == pid && o->window == window && o->child == child;
  }

  const ElementKind kind;
  const Pid pid;
  const std::uint64_t window;  // for windows and their children
  const size_t child;          // for children: the index among the window's scenario children
  double timeout;              // the messaging time-out, seconds
};

namespace {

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

}  // namespace

Element SimDesktop::makeElement(ElementKind kind, Pid pid, std::uint64_t window, size_t child,
                                double timeout) const {
  return Element(std::make_shared<SimElement>(kind, pid, window, child, timeout));
}

bool SimDesktop::isTrusted() {
  settle();
  return grants_.accessibility;
}

void SimDesktop::promptForTrust() {
  settle();
  grants_.accessibility = grants_.accessibility || grants_.accessibilityAfterPrompt;
  journal_.write(seconds(), "prompt",
                 {{"what", JSON("accessibility")}, {"granted", JSON(grants_.accessibility)}});
}

Element SimDesktop::applicationElement(Pid pid) {
  return makeElement(ElementKind::application, pid, 0, 0, scenario_.messagingTimeout);
}

void SimDesktop::setMessagingTimeout(const Element& element, double seconds) {
  auto* e = dynamic_cast<SimElement*>(element.handle());
  if (!e || !(seconds >= 0) || !std::isfinite(seconds)) return;
  // As on the Mac, zero means the system-wide default again.
  e->timeout = seconds > 0 ? seconds : scenario_.messagingTimeout;
}

bool SimDesktop::reach(const SimElement& e, std::string_view call, std::string_view name) {
  if (!grants_.accessibility) return false;  // the interface is closed to untrusted processes
  const AppState* a = app(e.pid);
  if (!a) return false;
  if (a->spec.focus.answer == FocusAnswer::hung) {
    journal_.write(seconds(), "axTimeout",
                   {{"pid", JSON(e.pid)}, {"call", JSON(call)}, {"name", JSON(name)},
                    {"cost", JSON(e.timeout)}});
    advanceBy(std::llround(std::min(e.timeout, 1e9) * 1e9));
    return false;
  }
  return e.kind == ElementKind::application || window(e.window) != nullptr;
}

std::optional<AXValue> SimDesktop::attribute(const Element& element, std::string_view name) {
  settle();
  auto* e = dynamic_cast<SimElement*>(element.handle());
  if (!e || !reach(*e, "read", name)) return std::nullopt;
  // The call may have let time pass and the timeline change the desktop: look again.
  AppState* a = app(e->pid);
  if (!a) return std::nullopt;
  if (e->kind == ElementKind::application) return readApp(*e, *a, name);
  const WindowState* w = window(e->window);
  if (!w) return std::nullopt;
  if (e->kind == ElementKind::window) return readWindow(*e, *w, name);
  return readChild(*w, e->child, name);
}

std::optional<AXValue> SimDesktop::readApp(const SimElement& e, AppState& a,
                                           std::string_view name) const {
  if (name == "AXRole") return std::string("AXApplication");
  if (name == "AXTitle") {
    if (!a.spec.name) return std::nullopt;
    return *a.spec.name;
  }
  if (name == "AXFrontmost") return front_ == a.spec.pid;
  if (name == "AXWindows" || name == "AXChildren") {
    ElementList list;
    for (auto serial : a.windows) {
      list.push_back(makeElement(ElementKind::window, a.spec.pid, serial, 0, e.timeout));
    }
    return list;
  }
  return std::nullopt;
}

std::optional<AXValue> SimDesktop::readWindow(const SimElement& e, const WindowState& w,
                                              std::string_view name) const {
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
  if (name == "AXMain") return app(w.pid)->main == w.serial;
  if (name == "AXFocused") return keyWindow() == w.serial;
  if (name == "AXChildren") {
    ElementList list;
    const bool toolbar = toolbarShown(w);
    for (size_t i = 0; i < w.spec.children.size(); ++i) {
      if (!toolbar && w.spec.children[i] == "AXToolbar") continue;
      list.push_back(makeElement(ElementKind::child, w.pid, w.serial, i, e.timeout));
    }
    return list;
  }
  return std::nullopt;
}

std::optional<AXValue> SimDesktop::readChild(const WindowState& w, size_t child,
                                             std::string_view name) const {
  if (child >= w.spec.children.size()) return std::nullopt;
  const ChildRole& role = w.spec.children[child];
  // A hidden title bar is no element at all until it shows again.
  if (role == "AXToolbar" && !toolbarShown(w)) return std::nullopt;
  if (name == "AXRole") {
    if (!role) return std::nullopt;
    return *role;
  }
  if (name == "AXValue" && role == "AXTextArea" && w.spec.document) return *w.spec.document;
  return std::nullopt;
}

std::optional<std::string> SimDesktop::describeTarget(const SimElement& e, JSON::Object& out) const {
  out["pid"] = JSON(e.pid);
  out["element"] = JSON(e.kind == ElementKind::application ? "app"
                        : e.kind == ElementKind::window    ? "window"
                                                           : "child");
  if (e.kind == ElementKind::application) return std::nullopt;
  const WindowState* w = window(e.window);
  out["window"] = w ? JSON(w->spec.title) : JSON();
  return w ? std::optional<std::string>(w->spec.title) : std::nullopt;
}

bool SimDesktop::setAttribute(const Element& element, std::string_view name, const AXValue& value) {
  settle();
  auto* e = dynamic_cast<SimElement*>(element.handle());
  if (!e) return false;
  JSON::Object line{{"attribute", JSON(name)}, {"value", valueForJournal(value)}};
  describeTarget(*e, line);
  bool ok = reach(*e, "set", name);
  AppState* a = ok ? app(e->pid) : nullptr;
  WindowState* w = ok && e->kind == ElementKind::window ? window(e->window) : nullptr;
  ok = false;
  if (a && e->kind == ElementKind::application && name == "AXFrontmost" && value == AXValue(true)) {
    request(*a, FocusRequest::activate, 0);
    ok = true;
  } else if (a && w) {
    if (name == "AXMain" && value == AXValue(true)) {
      request(*a, FocusRequest::makeMain, w->serial);
      ok = true;
    } else if (name == "AXMinimized" && std::holds_alternative<bool>(value)) {
      w->spec.minimized = std::get<bool>(value);
      if (w->spec.minimized && a->main == w->serial) pickMain(*a);
      if (!w->spec.minimized && !a->main) a->main = w->serial;
      keyMayHaveChanged();
      ok = true;
    } else if (name == "AXPosition" && std::holds_alternative<Point>(value)) {
      w->spec.frame.x = std::get<Point>(value).x;
      w->spec.frame.y = std::get<Point>(value).y;
      ok = true;
    } else if (name == "AXSize" && std::holds_alternative<Size>(value)) {
      w->spec.frame.width = std::get<Size>(value).width;
      w->spec.frame.height = std::get<Size>(value).height;
      ok = true;
    }
  }
  line["ok"] = JSON(ok);
  journal_.write(seconds(), "axSet", std::move(line));
  return ok;
}

bool SimDesktop::performAction(const Element& element, std::string_view action) {
  settle();
  auto* e = dynamic_cast<SimElement*>(element.handle());
  if (!e) return false;
  JSON::Object line{{"action", JSON(action)}};
  describeTarget(*e, line);
  bool ok = reach(*e, "action", action) && e->kind == ElementKind::window && action == "AXRaise";
  if (ok) {
    AppState* a = app(e->pid);
    ok = a && window(e->window);
    if (ok) request(*a, FocusRequest::raise, e->window);
  }
  line["ok"] = JSON(ok);
  journal_.write(seconds(), "axAction", std::move(line));
  return ok;
}

}  // namespace corvane::sim
