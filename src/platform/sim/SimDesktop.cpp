#include "platform/sim/SimDesktop.hpp"

#include "platform/sim/SimAdapters.hpp"
#include "platform/sim/SimWorld.hpp"

namespace corvane::sim {

struct SimDesktop::Parts {
  Parts(Scenario scenario, const SimOptions& options)
      : world(std::move(scenario), options),
        clock(SimEntrance(world), world.time()),
        accessibility(SimEntrance(world)),
        windowServer(SimEntrance(world)),
        events(SimEntrance(world)),
        capture(SimEntrance(world)),
        processIdentity(SimEntrance(world), options.argv0),
        services(SimEntrance(world)) {}

  SimWorld world;
  SimClock clock;
  SimAccessibility accessibility;
  SimWindowServer windowServer;
  SimEvents events;
  SimCapture capture;
  SimProcessIdentity processIdentity;
  SimDesktopServices services;
};

namespace {

const SimWindow* findWindow(const SimWorld& world, Pid pid, std::string_view ref) {
  const auto serial = world.windows().find(pid, ref);
  return serial ? world.windows().window(*serial) : nullptr;
}

const SimWindow* findPhone(const SimWorld& world, Pid pid, std::string_view ref) {
  const SimWindow* w = findWindow(world, pid, ref);
  return w && w->phone ? w : nullptr;
}

}  // namespace

SimDesktop::SimDesktop(Scenario scenario, SimOptions options)
    : journalPath_(options.journalPath),
      parts_(std::make_unique<Parts>(std::move(scenario), options)) {}

SimDesktop::~SimDesktop() = default;

Clock& SimDesktop::clock() { return parts_->clock; }
Accessibility& SimDesktop::accessibility() { return parts_->accessibility; }
WindowServer& SimDesktop::windowServer() { return parts_->windowServer; }
Events& SimDesktop::events() { return parts_->events; }
Capture& SimDesktop::capture() { return parts_->capture; }
ProcessIdentity& SimDesktop::processIdentity() { return parts_->processIdentity; }
Desktop& SimDesktop::desktop() { return parts_->services; }

const std::vector<JSON>& SimDesktop::journal() const { return parts_->world.journal().lines(); }
Point SimDesktop::cursor() const { return parts_->world.cursor(); }
std::optional<Pid> SimDesktop::frontmostPid() const { return parts_->world.front(); }
std::optional<std::string> SimDesktop::pasteboard() const { return parts_->world.pasteboard(); }
std::int64_t SimDesktop::postedEvents() const { return parts_->world.postedEvents(); }
bool SimDesktop::accessibilityGranted() const { return parts_->world.grants().accessibility; }
bool SimDesktop::screenRecordingGranted() const { return parts_->world.grants().screenRecording; }
void SimDesktop::apply(const Change& change) { parts_->world.apply(change); }

std::string SimDesktop::description() const {
  const Scenario& s = parts_->world.scenario();
  std::string text = "simulated desktop: " + s.source + ", " +
                     (s.clock == ClockKind::virtualTime ? "virtual" : "real") + " clock, ";
  text += journalPath_ ? "journal " + *journalPath_ : std::string("no journal");
  return text;
}

std::optional<bool> SimDesktop::mouseMode(Pid pid, std::string_view ref) const {
  const SimWindow* w = findWindow(parts_->world, pid, ref);
  if (!w) return std::nullopt;
  return w->mouseMode;
}

std::optional<std::string> SimDesktop::document(Pid pid, std::string_view ref) const {
  const SimWindow* w = findWindow(parts_->world, pid, ref);
  if (!w) return std::nullopt;
  return w->spec.document;
}

std::optional<Rect> SimDesktop::frame(Pid pid, std::string_view ref) const {
  const SimWindow* w = findWindow(parts_->world, pid, ref);
  if (!w) return std::nullopt;
  return w->spec.frame;
}

std::optional<Point> SimDesktop::phonePointer(Pid pid, std::string_view ref) const {
  const SimWindow* w = findPhone(parts_->world, pid, ref);
  if (!w) return std::nullopt;
  return w->phone->pointer(w->spec.frame.size());
}

std::optional<bool> SimDesktop::phonePointerVisible(Pid pid, std::string_view ref) const {
  const SimWindow* w = findPhone(parts_->world, pid, ref);
  if (!w) return std::nullopt;
  return w->phone->pointerVisible(parts_->world.time().now());
}

std::optional<std::string> SimDesktop::phoneApp(Pid pid, std::string_view ref) const {
  const SimWindow* w = findPhone(parts_->world, pid, ref);
  if (!w) return std::nullopt;
  const PhoneIcon* app = w->phone->openApp();
  return app ? app->name : "Home";
}

}  // namespace corvane::sim
