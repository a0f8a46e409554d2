#include "platform/macos/portable/MacEventPlan.hpp"

#include <array>
#include <limits>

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

struct FlaggedKey {
  std::uint16_t keyCode;
  std::uint64_t flags;
};

constexpr std::uint64_t ARROW = KeyFlag::numericPad | KeyFlag::secondaryFn;
constexpr std::uint64_t FN = KeyFlag::secondaryFn;

// Left, right, down, up; Home, Page Up, forward delete, End, Page Down; F1 to F20.
constexpr std::array<FlaggedKey, 29> FLAGGED_KEYS{{
    {123, ARROW}, {124, ARROW}, {125, ARROW}, {126, ARROW},
    {115, FN},    {116, FN},    {117, FN},    {119, FN},    {121, FN},
    {122, FN},    {120, FN},    {99, FN},     {118, FN},    {96, FN},    {97, FN},   {98, FN},
    {100, FN},    {101, FN},    {109, FN},    {103, FN},    {111, FN},   {105, FN},  {107, FN},
    {113, FN},    {106, FN},    {64, FN},     {79, FN},     {80, FN},    {90, FN},
}};

// INT32_MIN has no negation; one pixel less is no difference anyone can see.
std::int32_t negated(std::int32_t value) {
  return value == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max()
                                                            : -value;
}

}  // namespace

std::uint64_t modifierFlagOfKey(std::uint16_t keyCode) {
  for (const ModifierKey& key : MODIFIER_KEYS) {
    if (key.keyCode == keyCode) return key.flag;
  }
  return 0;
}

std::uint64_t keyFlagsOfKey(std::uint16_t keyCode) {
  for (const FlaggedKey& key : FLAGGED_KEYS) {
    if (key.keyCode == keyCode) return key.flags;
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
      k.flags |= keyFlagsOfKey(event.keyCode);
    }
    return plan;
  }
  if (event.isScroll()) {
    plan.scroll = ScrollPlan{event.wheel1, negated(event.wheel2), event.location, event.flags};
    return plan;
  }
  MousePlan& m = plan.mouse.emplace();
  m.type = static_cast<std::uint32_t>(event.type);
  m.location = event.location.value_or(Point{});
  m.button = event.button;
  if (event.clickState) m.fields.push_back({MouseField::clickState, *event.clickState});
  if (event.deltaX) m.fields.push_back({MouseField::deltaX, *event.deltaX});
  if (event.deltaY) m.fields.push_back({MouseField::deltaY, *event.deltaY});
  m.flags = event.flags;
  return plan;
}

}  // namespace corvane::macos
