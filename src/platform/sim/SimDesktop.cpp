#include "platform/sim/SimDesktop.hpp"

namespace corvane::sim {

SimDesktop::SimDesktop(Scenario scenario, SimOptions options)
    : journalPath_(options.journalPath),
      world_(std::move(scenario), options),
      clock_(SimEntrance(world_), world_.time()),
      accessibility_(SimEntrance(world_)),
      windowServer_(SimEntrance(world_)),
      events_(SimEntrance(world_)),
      capture_(SimEntrance(world_)),
      processIdentity_(SimEntrance(world_), options.argv0),
      services_(SimEntrance(world_)) {}

SimDesktop::~SimDesktop() = default;

std::string SimDesktop::description() const {
  const Scenario& s = world_.scenario();
  std::string text = "simulated desktop: " + s.source + ", " +
                     (s.clock == ClockKind::virtualTime ? "virtual" : "real") + " clock, ";
  text += journalPath_ ? "journal " + *journalPath_ : std::string("no journal");
  return text;
}

const SimWindow* SimDesktop::findWindow(Pid pid, std::string_view ref) const {
  const auto serial = world_.windows().find(pid, ref);
  return serial ? world_.windows().window(*serial) : nullptr;
}

std::optional<bool> SimDesktop::mouseMode(Pid pid, std::string_view ref) const {
  const SimWindow* w = findWindow(pid, ref);
  if (!w) return std::nullopt;
  return w->mouseMode;
}

std::optional<std::string> SimDesktop::document(Pid pid, std::string_view ref) const {
  const SimWindow* w = findWindow(pid, ref);
  if (!w) return std::nullopt;
  return w->spec.document;
}

std::optional<Rect> SimDesktop::frame(Pid pid, std::string_view ref) const {
  const SimWindow* w = findWindow(pid, ref);
  if (!w) return std::nullopt;
  return w->spec.frame;
}

const SimWindow* SimDesktop::findPhone(Pid pid, std::string_view ref) const {
  const SimWindow* w = findWindow(pid, ref);
  return w && w->phone ? w : nullptr;
}

std::optional<Point> SimDesktop::phonePointer(Pid pid, std::string_view ref) const {
  const SimWindow* w = findPhone(pid, ref);
  if (!w) return std::nullopt;
  return w->phone->pointer(w->spec.frame.size());
}

std::optional<bool> SimDesktop::phonePointerVisible(Pid pid, std::string_view ref) const {
  const SimWindow* w = findPhone(pid, ref);
  if (!w) return std::nullopt;
  return w->phone->pointerVisible(world_.time().now());
}

std::optional<std::string> SimDesktop::phoneApp(Pid pid, std::string_view ref) const {
  const SimWindow* w = findPhone(pid, ref);
  if (!w) return std::nullopt;
  const PhoneIcon* app = w->phone->openApp();
  return app ? app->name : "Home";
}

}  // namespace corvane::sim
