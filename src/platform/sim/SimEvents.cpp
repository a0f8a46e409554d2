// Posted events: refused kinds cannot be created; the rest are journaled as sent and then act
// on the world.

#include "platform/sim/SimAdapters.hpp"

namespace corvane::sim {

bool SimEvents::postToPid(Pid pid, const Event& event) { return post(pid, event); }

bool SimEvents::postToSystem(const Event& event) { return post(std::nullopt, event); }

void SimEvents::warpCursor(Point point) { world_.enter().warpCursor(point); }

void SimEvents::watchTarget(Pid, const Element& window) { watched_ = windowSerialOf(window); }

TargetLoss SimEvents::targetLoss() {
  if (!watched_) return TargetLoss::none;
  const SimWindow* window = world_.enter().windows().window(*watched_);
  if (!window) return TargetLoss::closed;
  return window->spec.minimized ? TargetLoss::hidden : TargetLoss::none;
}

bool SimEvents::post(std::optional<Pid> pid, const Event& event) {
  SimWorld& world = world_.enter();
  if (world.refuses(event)) return false;
  if (world.journaling()) journal(world, pid, event);
  world.deliver(pid, event);
  return true;
}

void SimEvents::journal(SimWorld& world, std::optional<Pid> pid, const Event& event) {
  JSON::Object line{{"to", pid ? JSON(*pid) : JSON("hid")},
                    {"type", JSON(static_cast<std::uint32_t>(event.type))}};
  if (event.isKeyboard()) {
    line["key"] = JSON(event.keyCode);
    line["flags"] = JSON(event.flags);
    if (!event.text.empty()) line["text"] = JSON(event.text);
  } else {
    if (event.flags) line["flags"] = JSON(event.flags);
    if (event.location) {
      line["x"] = journalNumber(event.location->x);
      line["y"] = journalNumber(event.location->y);
    }
  }
  if (event.isMouse()) {
    line["button"] = JSON(event.button);
    if (event.deltaX) line["dx"] = JSON(*event.deltaX);
    if (event.deltaY) line["dy"] = JSON(*event.deltaY);
    if (event.clickState) line["click"] = JSON(*event.clickState);
  }
  if (event.isScroll()) {
    line["wheel1"] = JSON(event.wheel1);
    line["wheel2"] = JSON(event.wheel2);
  }
  world.write("post", std::move(line));
}

}  // namespace corvane::sim
