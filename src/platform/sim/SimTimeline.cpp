#include "platform/sim/SimTimeline.hpp"

#include <type_traits>

namespace corvane::sim {

Names namesOf(const ChangeKind& what) {
  return std::visit([](const auto& c) { return std::decay_t<decltype(c)>::NAMES; }, what);
}

const char* changeName(const ChangeKind& what) {
  return std::visit([](const auto& c) { return std::decay_t<decltype(c)>::NAME; }, what);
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
