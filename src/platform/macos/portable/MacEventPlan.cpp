#include "platform/macos/portable/MacEventPlan.hpp"

#include <array>

#include "text/Unicode.hpp"

namespace corvane::macos {
namespace {

struct ModifierKey {
  std::uint16_t keyCode;
  std::uint64_t flag;
};

// The Mac's modifier keys, left and right (Events.hpp's flags are the Mac's own).
constexpr std::array<ModifierKey, 10> MODIFIER_KEYS{{
    {55, EventFlag::command},
    {54, EventFlag::command},
    {56, EventFlag::shift},
    {60, EventFlag::shift},
    {58, EventFlag::option},
    {61, EventFlag::option},
    {59, EventFlag::control},
    {62, EventFlag::control},
    {63, EventFlag::fn},
    {57, EventFlag::capsLock},
}};

std::optional<std::uint64_t> heldFlags(std::uint64_t flags) {
  if (flags == 0) return std::nullopt;
  return flags;
}

}  // namespace

std::uint64_t modifierFlagOfKey(std::uint16_t keyCode) {
  for (const ModifierKey& key : MODIFIER_KEYS) {
    if (key.keyCode == keyCode) return key.flag;
  }
  return 0;
}

EventPlan planEvent(const Event& event) {
  EventPlan plan;
  if (event.isKeyboard()) {
    KeyboardPlan& k = plan.keyboard.emplace();
    k.keyCode = event.keyCode;
    k.flags = event.flags;
    k.unicode = text::toUtf16(event.text);
    if (event.type == EventType::flagsChanged) {
      // Made as the modifier's own key going down or up, then retyped: a press is an event
      // whose flags hold the key's modifier.
      const std::uint64_t flag = modifierFlagOfKey(event.keyCode);
      k.keyDown = flag != 0 && (event.flags & flag) != 0;
      k.flagsChanged = true;
    } else {
      k.keyDown = event.type == EventType::keyDown;
    }
    return plan;
  }
  if (event.isScroll()) {
    plan.scroll = ScrollPlan{event.wheel1, event.wheel2, event.location, heldFlags(event.flags)};
    return plan;
  }
  MousePlan& m = plan.mouse.emplace();
  m.type = static_cast<std::uint32_t>(event.type);
  m.location = event.location.value_or(Point{});
  m.button = event.button;
  if (event.clickState) m.fields.push_back({MouseField::clickState, *event.clickState});
  if (event.deltaX) m.fields.push_back({MouseField::deltaX, *event.deltaX});
  if (event.deltaY) m.fields.push_back({MouseField::deltaY, *event.deltaY});
  m.flags = heldFlags(event.flags);
  return plan;
}

}  // namespace corvane::macos
