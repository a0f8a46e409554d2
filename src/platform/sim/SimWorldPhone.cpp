// What reaches a mirror window's phone. The mirroring app forwards pointer input only while
// its window is key and in mouse mode, and the phone acts at its own pointer, never at the
// event's location; keys (the phone's Home and Spotlight shortcuts) go through whenever the
// window is key.

#include <cmath>

#include "platform/sim/SimKeyboardLayout.hpp"
#include "platform/sim/SimWorld.hpp"

namespace corvane::sim {
namespace {

constexpr std::uint16_t H_KEY = 4;
constexpr std::uint16_t SPACE_KEY = 49;

double delta(const std::optional<std::int64_t>& d) { return d ? static_cast<double>(*d) : 0; }

}  // namespace

SimWindow* SimWorld::keyPhone() {
  const auto key = keyWindow();
  SimWindow* w = key ? windows_.window(*key) : nullptr;
  return w && w->phone ? w : nullptr;
}

void SimWorld::writePhoneApp(const SimWindow& w, std::string_view app, std::string_view why) {
  write("phoneApp", {{"pid", JSON(w.pid)}, {"window", JSON(w.spec.title)}, {"app", JSON(app)},
                     {"why", JSON(why)}});
}

void SimWorld::touchPhone(std::optional<Pid> to, const Event& event) {
  SimWindow* w = keyPhone();
  if (!w || !w->mouseMode || (to && *to != w->pid)) return;
  SimPhone& phone = *w->phone;
  const Size screen = w->spec.frame.size();
  switch (event.type) {
    case EventType::mouseMoved:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
      phone.move(delta(event.deltaX), delta(event.deltaY), event.type != EventType::mouseMoved,
                 screen, time_.now());
      return;
    case EventType::leftMouseDown:
      // Through the system stream the press lands where the cursor is.
      if (!to && !w->spec.frame.contains(cursor_)) return;
      phone.press(screen);
      return;
    case EventType::leftMouseUp:
      // A press the phone holds ends wherever the cursor went meanwhile.
      if (!phone.buttonHeld()) return;
      if (const PhoneIcon* opened = phone.release(screen)) writePhoneApp(*w, opened->name, "tap");
      return;
    default:
      return;
  }
}

void SimWorld::phoneKeys(SimApp& a, const Event& event) {
  SimWindow* w = keyPhone();
  if (!w || w->pid != a.spec.pid) return;
  SimPhone& phone = *w->phone;
  const bool command = (event.flags & EventFlag::command) != 0;
  if (command && event.keyCode == H_KEY) {
    phone.goHome();
    writePhoneApp(*w, "Home", "home");
    return;
  }
  if (command && event.keyCode == SPACE_KEY) {
    phone.openSpotlight();
    return;
  }
  auto& query = phone.spotlight();
  if (!query || (event.flags & (EventFlag::command | EventFlag::control))) return;
  if (event.keyCode == RETURN_KEY) {
    if (const PhoneIcon* opened = phone.confirmSpotlight()) {
      writePhoneApp(*w, opened->name, "spotlight");
    }
  } else if (!event.text.empty()) {
    *query += event.text;
  } else if (event.keyCode == DELETE_KEY) {
    eraseLastCharacter(*query);
  } else if (auto c = characterFor(event.keyCode, (event.flags & EventFlag::shift) != 0)) {
    *query += *c;
  }
}

}  // namespace corvane::sim
