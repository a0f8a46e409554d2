#include "platform/sim/SimScenarioFile.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/sim/SimPhone.hpp"
#include "platform/sim/SimTimeline.hpp"

namespace corvane::sim {
namespace {

// Scenario files are hand-written and small; anything larger is a mistake.
constexpr std::streamsize MAX_FILE_BYTES = 16 << 20;

[[noreturn]] void fail(const std::string& where, const std::string& problem) {
  throw ScenarioError(where.empty() ? problem : where + ": " + problem);
}

std::string join(const std::string& where, std::string_view key) {
  return where.empty() ? std::string(key) : where + "." + std::string(key);
}

std::string at(const std::string& where, size_t index) {
  return where + "[" + std::to_string(index) + "]";
}

// A member's possible texts and their values, in the order an error message lists them.
template <typename E>
using Choices = std::vector<std::pair<std::string_view, E>>;

// One JSON object being read: members are looked up by name, and any member not in the list
// of known names is an error.
class ObjectReader {
 public:
  ObjectReader(const JSON& value, std::string where, std::initializer_list<std::string_view> known)
      : value_(value), where_(std::move(where)) {
    if (!value.isObject()) fail(where_, "expected an object");
    for (const auto& [key, member] : value.asObject()) {
      bool ok = false;
      for (auto k : known) ok = ok || k == key;
      if (!ok) fail(join(where_, key), "unknown member");
    }
  }

  const JSON* find(std::string_view key) const { return value_.find(key); }
  std::string where(std::string_view key) const { return join(where_, key); }

  bool boolean(std::string_view key, bool fallback) const {
    const JSON* v = find(key);
    if (!v) return fallback;
    if (!v->isBool()) fail(where(key), "expected true or false");
    return v->asBool();
  }

  double number(std::string_view key, double fallback) const {
    const JSON* v = find(key);
    if (!v) return fallback;
    if (!v->isNumber()) fail(where(key), "expected a number");
    return v->asNumber();
  }

  std::int64_t integer(std::string_view key, std::int64_t fallback) const {
    const JSON* v = find(key);
    return v ? integerValue(*v, where(key)) : fallback;
  }

  Pid pid(std::string_view key) const {
    const JSON* v = find(key);
    if (!v) fail(where(key), "missing");
    const std::int64_t n = integerValue(*v, where(key));
    if (n <= 0 || n > std::numeric_limits<Pid>::max()) fail(where(key), "must be a positive process id");
    return static_cast<Pid>(n);
  }

  std::string text(std::string_view key, std::string fallback) const {
    const JSON* v = find(key);
    if (!v) return fallback;
    if (!v->isString()) fail(where(key), "expected a text");
    return v->asString();
  }

  // A text, or null for none; absent gives `fallback`.
  std::optional<std::string> optionalText(std::string_view key,
                                          std::optional<std::string> fallback = {}) const {
    const JSON* v = find(key);
    if (!v) return fallback;
    if (v->isNull()) return std::nullopt;
    if (!v->isString()) fail(where(key), "expected a text or null");
    return v->asString();
  }

  std::vector<std::string> texts(std::string_view key, std::vector<std::string> fallback) const {
    const JSON* v = find(key);
    if (!v) return fallback;
    if (!v->isArray()) fail(where(key), "expected a list of texts");
    std::vector<std::string> out;
    for (size_t i = 0; i < v->asArray().size(); ++i) {
      const JSON& item = v->asArray()[i];
      if (!item.isString()) fail(at(where(key), i), "expected a text");
      out.push_back(item.asString());
    }
    return out;
  }

  std::vector<double> numbers(std::string_view key, size_t count, std::string_view shape) const {
    const JSON* v = find(key);
    if (!v || !v->isArray() || v->asArray().size() != count) {
      fail(where(key), "expected " + std::string(shape));
    }
    std::vector<double> out;
    for (const JSON& item : v->asArray()) {
      if (!item.isNumber()) fail(where(key), "expected " + std::string(shape));
      out.push_back(item.asNumber());
    }
    return out;
  }

  Rect rect(std::string_view key, Rect fallback) const {
    if (!find(key)) return fallback;
    const auto n = numbers(key, 4, "[x, y, width, height]");
    return {n[0], n[1], n[2], n[3]};
  }

  // The member's text, which must be one of `choices`; absent gives `fallback`.
  template <typename E>
  E choice(std::string_view key, E fallback, const Choices<E>& choices) const {
    const JSON* v = find(key);
    if (!v) return fallback;
    return choiceValue(*v, where(key), choices);
  }

  template <typename E>
  static E choiceValue(const JSON& v, const std::string& where, const Choices<E>& choices) {
    std::string names;
    size_t i = 0;
    for (const auto& [name, value] : choices) {
      if (v.isString() && v.asString() == name) return value;
      names += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + std::string(name);
      ++i;
    }
    if (!v.isString()) fail(where, "expected one of " + names);
    fail(where, "unknown value '" + v.asString() + "' (use " + names + ")");
  }

  static std::int64_t integerValue(const JSON& v, const std::string& where) {
    if (!v.isNumber() || std::trunc(v.asNumber()) != v.asNumber() ||
        std::fabs(v.asNumber()) > 9007199254740992.0) {
      fail(where, "expected a whole number");
    }
    return static_cast<std::int64_t>(v.asNumber());
  }

 private:
  const JSON& value_;
  std::string where_;
};

FocusBehaviour readFocus(const ObjectReader& app) {
  const JSON* v = app.find("focus");
  if (!v) return {};
  if (v->isObject()) {
    ObjectReader delayed(*v, app.where("focus"), {"afterMs"});
    if (!delayed.find("afterMs")) fail(app.where("focus"), "expected {\"afterMs\": N}");
    const double ms = delayed.number("afterMs", 0);
    if (!(ms >= 0) || !std::isfinite(ms)) fail(delayed.where("afterMs"), "must be 0 or more");
    return {FocusAnswer::delayed, ms / 1000};
  }
  if (v->isString()) {
    return {ObjectReader::choiceValue<FocusAnswer>(*v, app.where("focus"),
                                                   {{"immediate", FocusAnswer::immediate},
                                                    {"never", FocusAnswer::never},
                                                    {"hung", FocusAnswer::hung}}),
            0};
  }
  fail(app.where("focus"), "expected \"immediate\", \"never\", \"hung\" or {\"afterMs\": N}");
}

// "#rrggbb".
Rgb readColour(const JSON& v, const std::string& where) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  bool ok = v.isString() && v.asString().size() == 7 && v.asString()[0] == '#';
  for (size_t i = 1; ok && i < 7; ++i) ok = hex(v.asString()[i]) >= 0;
  if (!ok) fail(where, "expected a colour as \"#rrggbb\"");
  const std::string& t = v.asString();
  const auto channel = [&](size_t at) { return static_cast<std::uint8_t>(hex(t[at]) * 16 + hex(t[at + 1])); };
  return {channel(1), channel(3), channel(5)};
}

// Icons without a colour take the default icon's colour at their place in the list.
std::vector<PhoneIcon> readIcons(const JSON& list, const std::string& where) {
  if (!list.isArray()) fail(where, "expected a list of icons");
  const auto defaults = defaultPhoneIcons();
  std::vector<PhoneIcon> icons;
  for (size_t i = 0; i < list.asArray().size(); ++i) {
    ObjectReader icon(list.asArray()[i], at(where, i), {"name", "colour"});
    if (!icon.find("name")) fail(icon.where("name"), "missing");
    Rgb colour = defaults[i % defaults.size()].colour;
    if (const JSON* c = icon.find("colour")) colour = readColour(*c, icon.where("colour"));
    icons.push_back({icon.text("name", ""), colour});
  }
  return icons;
}

WindowSpec readWindow(const JSON& value, const std::string& where) {
  ObjectReader r(value, where,
                 {"id", "title", "frame", "layer", "minimized", "main", "mirror", "children",
                  "unreadable", "undecodable", "document", "icons", "pointerGain"});
  WindowSpec w;
  w.id = r.text("id", "");
  w.title = r.text("title", "");
  w.frame = r.rect("frame", w.frame);
  w.layer = r.integer("layer", 0);
  w.minimized = r.boolean("minimized", false);
  w.main = r.boolean("main", false);
  if (r.find("mirror")) w.mirror = r.boolean("mirror", false);
  w.document = r.optionalText("document");
  if (w.document) w.children = {"AXToolbar", "AXTextArea"};
  if (const JSON* children = r.find("children")) {
    if (!children->isArray()) fail(r.where("children"), "expected a list of roles (texts or null)");
    w.children.clear();
    for (size_t i = 0; i < children->asArray().size(); ++i) {
      const JSON& role = children->asArray()[i];
      if (role.isNull()) {
        w.children.emplace_back(std::nullopt);
      } else if (role.isString()) {
        w.children.emplace_back(role.asString());
      } else {
        fail(at(r.where("children"), i), "expected a role (a text) or null");
      }
    }
  }
  w.unreadable = r.texts("unreadable", {});
  w.undecodable = r.texts("undecodable", {});
  if (const JSON* icons = r.find("icons")) w.icons = readIcons(*icons, r.where("icons"));
  w.pointerGain = r.number("pointerGain", w.pointerGain);
  return w;
}

AppSpec readApp(const JSON& value, const std::string& where) {
  ObjectReader r(value, where,
                 {"pid", "name", "bundleId", "path", "policy", "frontmost", "focus", "mirror",
                  "windows"});
  AppSpec app;
  app.pid = r.pid("pid");
  app.name = r.optionalText("name");
  app.bundleId = r.optionalText("bundleId");
  app.path = r.optionalText("path");
  app.policy = r.choice<ActivationPolicy>("policy", ActivationPolicy::regular,
                                          {{"regular", ActivationPolicy::regular},
                                           {"accessory", ActivationPolicy::accessory},
                                           {"prohibited", ActivationPolicy::prohibited}});
  app.frontmost = r.boolean("frontmost", false);
  app.focus = readFocus(r);
  app.mirror = r.boolean("mirror", false);
  if (const JSON* windows = r.find("windows")) {
    if (!windows->isArray()) fail(r.where("windows"), "expected a list of windows");
    for (size_t i = 0; i < windows->asArray().size(); ++i) {
      app.windows.push_back(readWindow(windows->asArray()[i], at(r.where("windows"), i)));
    }
  }
  return app;
}

CaptureScript readCapture(const JSON& v, const std::string& where) {
  using O = CaptureScript::Outcome;
  if (v.isObject()) {
    ObjectReader r(v, where, {"exitStatus"});
    if (!r.find("exitStatus")) fail(where, "expected {\"exitStatus\": N}");
    const std::int64_t status = r.integer("exitStatus", 1);
    if (status < 1 || status > 255) fail(r.where("exitStatus"), "must be 1 to 255");
    return {O::exitStatus, static_cast<int>(status)};
  }
  if (!v.isString()) {
    fail(where, "expected \"image\", \"noFile\", \"emptyFile\", \"notPng\", \"cannotStart\", "
                "\"diskFull\" or {\"exitStatus\": N}");
  }
  return {ObjectReader::choiceValue<O>(v, where,
                                       {{"image", O::image},
                                        {"noFile", O::noFile},
                                        {"emptyFile", O::emptyFile},
                                        {"notPng", O::notPng},
                                        {"cannotStart", O::cannotStart},
                                        {"diskFull", O::diskFull}}),
          1};
}

Responsible readResponsible(const JSON& v) {
  Responsible out;
  if (v.isNull()) return out;
  if (v.isString()) {
    if (v.asString() != "self") {
      fail("responsible", "unknown value '" + v.asString() + "' (use \"self\", null or an object)");
    }
    out.kind = Responsible::Kind::self;
    return out;
  }
  ObjectReader r(v, "responsible", {"pid", "name", "bundleId", "path"});
  out.kind = Responsible::Kind::other;
  out.pid = r.pid("pid");
  out.name = r.optionalText("name");
  out.bundleId = r.optionalText("bundleId");
  out.path = r.optionalText("path");
  return out;
}

// Every action, by its name, in the variant's order.
template <size_t... I>
Choices<ChangeKind> actionChoices(std::index_sequence<I...>) {
  return {{std::variant_alternative_t<I, ChangeKind>::NAME,
           std::variant_alternative_t<I, ChangeKind>{}}...};
}

TimelineAction readAction(const JSON& value, const std::string& where) {
  ObjectReader r(value, where,
                 {"afterEvents", "atMs", "action", "pid", "window", "size", "position", "title",
                  "name", "app", "accessibility", "screenRecording", "capture", "focus"});
  static const Choices<ChangeKind> ACTIONS =
      actionChoices(std::make_index_sequence<std::variant_size_v<ChangeKind>>{});
  TimelineAction a;
  if (r.find("afterEvents")) a.afterEvents = r.integer("afterEvents", 0);
  if (r.find("atMs")) a.at = r.number("atMs", 0) / 1000;
  if (!r.find("action")) fail(r.where("action"), "missing");
  Change& c = a.change;
  c.what = r.choice<ChangeKind>("action", change::Quit{}, ACTIONS);
  // The app an action names, then its window by id or title; an action on the app alone may
  // still give a window, which its journal line shows.
  const auto readPid = [&] { c.pid = r.pid("pid"); };
  const auto readWindowName = [&] {
    if (namesOf(c.what) == Names::window && !r.find("window")) fail(r.where("window"), "missing");
    c.window = r.text("window", "");
  };
  const auto readNames = [&] {
    readPid();
    readWindowName();
  };
  const auto require = [&](std::string_view key) {
    if (!r.find(key)) fail(r.where(key), "missing");
  };
  std::visit(Overloaded{
                 [&](change::Quit&) { readNames(); },
                 [&](change::Close&) { readNames(); },
                 [&](change::Resize& x) {
                   readNames();
                   const auto n = r.numbers("size", 2, "[width, height]");
                   x.size = {n[0], n[1]};
                 },
                 [&](change::Move& x) {
                   readNames();
                   const auto n = r.numbers("position", 2, "[x, y]");
                   x.position = {n[0], n[1]};
                 },
                 [&](change::Retitle& x) {
                   readNames();
                   require("title");
                   x.title = r.text("title", "");
                 },
                 [&](change::Minimize&) { readNames(); },
                 [&](change::Activate&) { readNames(); },
                 [&](change::RenameApp& x) {
                   readNames();
                   require("name");
                   x.name = r.optionalText("name");
                 },
                 [&](change::Open& x) {
                   readPid();  // `window` is the new window itself
                   if (const JSON* w = r.find("window")) {
                     x.window = readWindow(*w, r.where("window"));
                   }
                 },
                 [&](change::Launch& x) {
                   if (const JSON* app = r.find("app")) x.app = readApp(*app, r.where("app"));
                 },
                 [&](change::Grant& x) {
                   if (r.find("accessibility")) x.accessibility = r.boolean("accessibility", false);
                   if (r.find("screenRecording")) {
                     x.screenRecording = r.boolean("screenRecording", false);
                   }
                 },
                 [&](change::SetCapture& x) {
                   require("capture");
                   x.capture = readCapture(*r.find("capture"), r.where("capture"));
                 },
                 [&](change::SetFocus& x) {
                   readPid();
                   require("focus");
                   x.focus = readFocus(r);
                   readWindowName();
                 },
             },
             c.what);
  return a;
}

template <typename F>
void forEachItem(const ObjectReader& r, std::string_view key, F&& read) {
  const JSON* list = r.find(key);
  if (!list) return;
  if (!list->isArray()) fail(r.where(key), "expected a list");
  for (size_t i = 0; i < list->asArray().size(); ++i) read(list->asArray()[i], at(r.where(key), i));
}

}  // namespace

Scenario parseScenario(const JSON& document) {
  ObjectReader r(document, "",
                 {"clock", "grants", "responsible", "mainBundleId", "screens", "cursor", "chord",
                  "apps", "timeline", "capture", "refuseEvents", "disclaim", "messagingTimeoutMs"});
  Scenario s;
  s.clock = r.choice<ClockKind>("clock", ClockKind::virtualTime,
                                {{"virtual", ClockKind::virtualTime}, {"real", ClockKind::realTime}});
  if (const JSON* g = r.find("grants")) {
    ObjectReader grants(*g, "grants",
                        {"accessibility", "screenRecording", "accessibilityAfterPrompt",
                         "screenRecordingAfterPrompt"});
    s.grants.accessibility = grants.boolean("accessibility", true);
    s.grants.screenRecording = grants.boolean("screenRecording", true);
    s.grants.accessibilityAfterPrompt = grants.boolean("accessibilityAfterPrompt", false);
    s.grants.screenRecordingAfterPrompt = grants.boolean("screenRecordingAfterPrompt", false);
  }
  if (const JSON* resp = r.find("responsible")) s.responsible = readResponsible(*resp);
  s.mainBundleId = r.optionalText("mainBundleId");
  if (r.find("screens")) {
    s.screens.clear();
    forEachItem(r, "screens", [&](const JSON& v, const std::string& where) {
      ObjectReader screen(v, where, {"frame", "scale"});
      if (!screen.find("frame")) fail(screen.where("frame"), "missing");
      s.screens.push_back({screen.rect("frame", {}), screen.number("scale", 1)});
    });
  }
  if (r.find("cursor")) {
    const auto n = r.numbers("cursor", 2, "[x, y]");
    s.cursor = Point{n[0], n[1]};
  }
  s.chord = r.texts("chord", s.chord);
  forEachItem(r, "apps", [&](const JSON& v, const std::string& where) {
    s.apps.push_back(readApp(v, where));
  });
  forEachItem(r, "timeline", [&](const JSON& v, const std::string& where) {
    s.timeline.push_back(readAction(v, where));
  });
  if (const JSON* c = r.find("capture")) s.capture = readCapture(*c, "capture");
  s.refuseEvents = r.texts("refuseEvents", {});
  s.disclaim = r.choice<DisclaimMode>("disclaim", DisclaimMode::spawn,
                                      {{"spawn", DisclaimMode::spawn},
                                       {"missing", DisclaimMode::missing},
                                       {"fail", DisclaimMode::fail}});
  s.messagingTimeout = r.number("messagingTimeoutMs", s.messagingTimeout * 1000) / 1000;
  validateScenario(s);
  return s;
}

Scenario loadScenarioFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    throw ScenarioError(std::string("cannot read the file: ") + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) throw ScenarioError("cannot read the file: not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(std::string("cannot read the file: ") + std::strerror(errno));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (in.bad()) throw ScenarioError("cannot read the file");
  if (static_cast<std::streamsize>(text.size()) > MAX_FILE_BYTES) {
    throw ScenarioError("the file is larger than 16 MB; a scenario is a small hand-written file");
  }
  std::string problem;
  const auto document = readJSON(text, problem);
  if (!document) throw ScenarioError("not valid JSON: " + problem);
  if (!document->isObject() && !document->isArray()) {
    throw ScenarioError("not valid JSON: the scenario must be a JSON object");
  }
  Scenario s = parseScenario(*document);
  s.source = path;
  return s;
}

}  // namespace corvane::sim
