// Scripted changes: each timeline action's effect on the world, and its journal line.

#include "platform/sim/SimWorld.hpp"

namespace corvane::sim {

void SimWorld::apply(const Change& change) { run(change); }

void SimWorld::run(const Change& change) {
  SimApp* a = windows_.app(change.pid);
  SimWindow* w = nullptr;
  if (!change.window.empty()) {
    if (auto serial = windows_.find(change.pid, change.window)) w = windows_.window(*serial);
  }
  // An action whose app or window is gone by its time does nothing.
  const Names names = namesOf(change.what);
  const bool there = names == Names::nothing || (a && (names == Names::app || w));
  JSON::Object line = describeChange(change);
  line["done"] = JSON(there && runOn(change, a, w));
  write("timeline", std::move(line));
}

bool SimWorld::runOn(const Change& change, SimApp* a, SimWindow* w) {
  // What each action names is there: `a` for app actions, `a` and `w` for window actions.
  return std::visit(
      Overloaded{
          [&](const change::Quit&) { quit(change.pid); return true; },
          [&](const change::Close&) { closeWindow(w->serial); return true; },
          [&](const change::Resize& r) { resizeWindow(w->serial, r.size); return true; },
          [&](const change::Move& m) { moveWindow(w->serial, m.position); return true; },
          [&](const change::Retitle& r) { w->spec.title = r.title; return true; },
          [&](const change::Minimize&) { setMinimized(w->serial, true); return true; },
          [&](const change::Activate&) { activate(change.pid); return true; },
          [&](const change::RenameApp& r) { a->spec.name = r.name; return true; },
          [&](const change::Open& o) {
            const auto placement = front_ == change.pid ? SimWindows::Placement::onTopOfAll
                                                        : SimWindows::Placement::onTop;
            const auto serial = windows_.addWindow(*a, o.window.value_or(WindowSpec{}), placement);
            // In the front app a new window becomes main.
            if (front_ == change.pid && !windows_.window(serial)->spec.minimized) makeMain(serial);
            if (!a->main) pickMain(*a);
            return true;
          },
          [&](const change::Launch& l) {
            if (!l.app || windows_.app(l.app->pid)) return false;
            addApp(*l.app, /*atLaunch=*/true);
            return true;
          },
          [&](const change::Grant& g) {
            if (g.accessibility) grants_.accessibility = *g.accessibility;
            if (g.screenRecording) grants_.screenRecording = *g.screenRecording;
            return true;
          },
          [&](const change::SetCapture& c) { captureScript_ = c.capture; return true; },
          [&](const change::SetFocus& f) { a->spec.focus = f.focus; return true; },
      },
      change.what);
}

}  // namespace corvane::sim
