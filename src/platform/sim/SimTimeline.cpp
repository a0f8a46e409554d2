#include "platform/sim/SimTimeline.hpp"

#include <type_traits>

namespace corvane::sim {

Change toChange(const TimelineAction& a) {
  using K = TimelineAction::Kind;
  auto what = [&]() -> ChangeKind {
    switch (a.kind) {
      case K::quit: return change::Quit{};
      case K::close: return change::Close{};
      case K::resize: return change::Resize{a.size};
      case K::move: return change::Move{a.position};
      case K::retitle: return change::Retitle{a.title};
      case K::minimize: return change::Minimize{};
      case K::activate: return change::Activate{};
      case K::renameApp: return change::RenameApp{a.name};
      case K::open: return change::Open{a.newWindow};
      case K::launch: return change::Launch{a.newApp};
      case K::grant: return change::Grant{a.accessibility, a.screenRecording};
      case K::capture: return change::SetCapture{a.capture};
      case K::focus: return change::SetFocus{a.focus};
    }
    return change::Quit{};  // not reached: the switch names every kind
  };
  return Change{a.pid, a.window, what()};
}

Names namesOf(const ChangeKind& what) {
  return std::visit([](const auto& c) { return std::decay_t<decltype(c)>::NAMES; }, what);
}

const char* changeName(const ChangeKind& what) {
  return std::visit([](const auto& c) { return std::decay_t<decltype(c)>::NAME; }, what);
}

Names namesOf(TimelineAction::Kind kind) {
  TimelineAction probe;
  probe.kind = kind;
  return namesOf(toChange(probe).what);
}

JSON::Object describeChange(const Change& c) {
  JSON::Object m{{"action", JSON(changeName(c.what))}};
  if (namesOf(c.what) != Names::nothing) m["pid"] = JSON(c.pid);
  if (!c.window.empty()) m["window"] = JSON(c.window);
  std::visit(Overloaded{
                 [&](const change::Resize& r) {
                   m["size"] = JSON::array({r.size.width, r.size.height});
                 },
                 [&](const change::Move& v) {
                   m["position"] = JSON::array({v.position.x, v.position.y});
                 },
                 [&](const change::Retitle& r) { m["title"] = JSON(r.title); },
                 [&](const change::RenameApp& r) { m["name"] = r.name ? JSON(*r.name) : JSON(); },
                 [&](const change::Open& o) {
                   if (o.window) m["window"] = JSON(o.window->title);
                 },
                 [&](const change::Launch& l) {
                   if (l.app) m["pid"] = JSON(l.app->pid);
                 },
                 [&](const change::Grant& g) {
                   if (g.accessibility) m["accessibility"] = JSON(*g.accessibility);
                   if (g.screenRecording) m["screenRecording"] = JSON(*g.screenRecording);
                 },
                 [](const change::Quit&) {}, [](const change::Close&) {},
                 [](const change::Minimize&) {}, [](const change::Activate&) {},
                 [](const change::SetCapture&) {}, [](const change::SetFocus&) {},
             },
             c.what);
  return m;
}

}  // namespace corvane::sim
