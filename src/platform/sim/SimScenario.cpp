#include "platform/sim/SimScenario.hpp"

#include <cmath>
#include <set>
#include <variant>

#include "platform/sim/SimModifiers.hpp"

namespace corvane::sim {
namespace {

std::string appLabel(size_t index) { return "apps[" + std::to_string(index) + "]"; }

void requireFinite(const Rect& r, const std::string& where) {
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
      !std::isfinite(r.height) || r.width < 0 || r.height < 0) {
    throw ScenarioError(where + ": the frame needs finite numbers and a size that is not negative");
  }
}

void checkWindow(const WindowSpec& w, const std::string& where) {
  requireFinite(w.frame, where);
  if (!(w.pointerGain > 0) || !std::isfinite(w.pointerGain)) {
    throw ScenarioError(where + ".pointerGain: must be a positive number");
  }
  if (!w.icons) return;
  if (w.icons->size() > MAX_PHONE_ICONS) {
    throw ScenarioError(where + ".icons: at most " + std::to_string(MAX_PHONE_ICONS) + " icons fit");
  }
  std::set<std::string> names;
  for (size_t i = 0; i < w.icons->size(); ++i) {
    const std::string& name = (*w.icons)[i].name;
    const std::string at = where + ".icons[" + std::to_string(i) + "].name";
    if (name.empty()) throw ScenarioError(at + ": must not be empty");
    if (!names.insert(name).second) throw ScenarioError(at + ": '" + name + "' is used twice");
  }
}

bool windowNamed(const AppSpec& app, const std::string& ref) {
  for (const auto& w : app.windows) {
    if ((!w.id.empty() && w.id == ref) || w.title == ref) return true;
  }
  return false;
}

}  // namespace

WindowSpec& AppSpec::addWindow(std::string title, Rect frame) {
  WindowSpec& w = windows.emplace_back();
  w.title = std::move(title);
  w.frame = frame;
  return w;
}

AppSpec& Scenario::addApp(Pid pid, std::string name, std::string bundleId) {
  AppSpec& app = apps.emplace_back();
  app.pid = pid;
  app.name = std::move(name);
  app.bundleId = std::move(bundleId);
  return app;
}

void validateScenario(const Scenario& s) {
  if (s.screens.empty()) throw ScenarioError("screens: at least one screen is needed");
  for (size_t i = 0; i < s.screens.size(); ++i) {
    const std::string where = "screens[" + std::to_string(i) + "]";
    requireFinite(s.screens[i].frame, where);
    if (!(s.screens[i].scale > 0) || !std::isfinite(s.screens[i].scale)) {
      throw ScenarioError(where + ".scale: must be a positive number");
    }
  }
  if (s.chord.empty()) throw ScenarioError("chord: at least one modifier is needed");
  for (const auto& name : s.chord) {
    if (!modifierFlag(name)) {
      throw ScenarioError("chord: unknown modifier '" + name + "' (use " + MODIFIER_NAMES + ")");
    }
  }
  if (!(s.messagingTimeout >= 0) || !std::isfinite(s.messagingTimeout)) {
    throw ScenarioError("messagingTimeout: must be a number of seconds, 0 or more");
  }
  for (const auto& kind : s.refuseEvents) {
    if (kind != "keyboard" && kind != "text" && kind != "mouse" && kind != "scroll") {
      throw ScenarioError("refuseEvents: unknown value '" + kind +
                          "' (use keyboard, text, mouse or scroll)");
    }
  }

  std::set<Pid> pids;
  bool sawFront = false;
  auto checkApp = [&](const AppSpec& app, const std::string& where) {
    if (app.pid <= 0) throw ScenarioError(where + ".pid: must be a positive process id");
    if (!pids.insert(app.pid).second) {
      throw ScenarioError(where + ".pid: " + std::to_string(app.pid) + " is used by another app");
    }
    if (app.focus.answer == FocusAnswer::delayed &&
        (!(app.focus.delay >= 0) || !std::isfinite(app.focus.delay))) {
      throw ScenarioError(where + ".focus.afterMs: must be 0 or more");
    }
    for (size_t j = 0; j < app.windows.size(); ++j) {
      checkWindow(app.windows[j], where + ".windows[" + std::to_string(j) + "]");
    }
  };
  for (size_t i = 0; i < s.apps.size(); ++i) {
    checkApp(s.apps[i], appLabel(i));
    if (s.apps[i].frontmost) {
      if (sawFront) throw ScenarioError(appLabel(i) + ".frontmost: only one app can be frontmost");
      sawFront = true;
    }
  }
  if (s.responsible.kind == Responsible::Kind::other && s.responsible.pid <= 0) {
    throw ScenarioError("responsible.pid: must be a positive process id");
  }

  // Actions may name apps and windows that earlier actions bring in.
  std::deque<AppSpec> known(s.apps.begin(), s.apps.end());
  auto findApp = [&](Pid pid) -> AppSpec* {
    for (auto& app : known) {
      if (app.pid == pid) return &app;
    }
    return nullptr;
  };
  for (size_t i = 0; i < s.timeline.size(); ++i) {
    const auto& a = s.timeline[i];
    const std::string where = "timeline[" + std::to_string(i) + "]";
    if (a.afterEvents.has_value() == a.at.has_value()) {
      throw ScenarioError(where + ": give exactly one of afterEvents and atMs");
    }
    if (a.afterEvents && *a.afterEvents < 1) throw ScenarioError(where + ".afterEvents: must be 1 or more");
    if (a.at && (!(*a.at >= 0) || !std::isfinite(*a.at))) {
      throw ScenarioError(where + ".atMs: must be 0 or more");
    }
    const Change& c = a.change;
    if (const auto* launch = std::get_if<change::Launch>(&c.what)) {
      if (!launch->app) throw ScenarioError(where + ".app: the app to launch is missing");
      checkApp(*launch->app, where + ".app");
      known.push_back(*launch->app);
      continue;
    }
    if (const auto* grant = std::get_if<change::Grant>(&c.what)) {
      if (!grant->accessibility && !grant->screenRecording) {
        throw ScenarioError(where + ": a grant action needs accessibility or screenRecording");
      }
      continue;
    }
    const Names names = namesOf(c.what);
    if (names == Names::nothing) continue;
    AppSpec* app = findApp(c.pid);
    if (!app) throw ScenarioError(where + ".pid: no app has pid " + std::to_string(c.pid));
    if (names == Names::window && !windowNamed(*app, c.window)) {
      throw ScenarioError(where + ".window: app " + std::to_string(c.pid) + " has no window '" +
                          c.window + "'");
    }
    if (const auto* open = std::get_if<change::Open>(&c.what)) {
      if (!open->window) throw ScenarioError(where + ".window: the window to open is missing");
      checkWindow(*open->window, where + ".window");
      app->windows.push_back(*open->window);
    }
    if (const auto* resize = std::get_if<change::Resize>(&c.what)) {
      const Size& size = resize->size;
      if (!(size.width >= 0) || !(size.height >= 0) || !std::isfinite(size.width) ||
          !std::isfinite(size.height)) {
        throw ScenarioError(where + ".size: needs two finite numbers, 0 or more");
      }
    }
  }
}

Scenario demoScenario() {
  Scenario s;
  s.source = "built-in demo";
  s.responsible.kind = Responsible::Kind::self;

  AppSpec& mirror = s.addApp(501, "Corvane", "com.example.corvane");
  mirror.mirror = true;
  WindowSpec& phone = mirror.addWindow("Demo iPhone", {100, 80, 390, 844});
  phone.id = "phone";
  WindowSpec& settings = mirror.addWindow("Corvane", {560, 120, 480, 360});
  settings.id = "settings";
  settings.mirror = false;

  AppSpec& editor = s.addApp(502, "Text Editor", "com.example.texteditor");
  editor.frontmost = true;
  WindowSpec& page = editor.addWindow("Untitled", {620, 520, 640, 400});
  page.id = "editor";
  page.children = {"AXToolbar", "AXTextArea"};
  page.document = "";
  return s;
}

}  // namespace corvane::sim
