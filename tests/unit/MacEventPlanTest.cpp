// How the macOS backend turns our events into Quartz events: which constructor, which down/up,
// which fields, flags and text. Pure data, so it is checked here; MacEvents.cpp only carries
// the plan out.

#include <gtest/gtest.h>

#include <limits>

#include "platform/macos/portable/MacEventPlan.hpp"

namespace corvane::macos {
namespace {

struct KeyCase {
  const char* what;
  Event event;
  bool keyDown;
  bool flagsChanged;
};

Event typed(const char* text) {
  Event e = Event::keyDown(0);
  e.text = text;
  return e;
}

constexpr std::uint64_t CMD = EventFlag::command;
constexpr std::uint64_t SHIFT = EventFlag::shift;

TEST(MacEventPlan, KeyboardEventsKeepTheirKeyAndFlagsAndModifierEventsArePressesWhenHeld) {
  const KeyCase cases[] = {
      // cmd+shift+t: cmd down, shift down, t down and up, shift up, cmd up.
      {"cmd down", Event::flagsChanged(55, CMD), true, true},
      {"shift down", Event::flagsChanged(56, CMD | SHIFT), true, true},
      {"t down", Event::keyDown(17, CMD | SHIFT), true, false},
      {"t up", Event::keyUp(17, CMD | SHIFT), false, false},
      {"shift up", Event::flagsChanged(56, CMD), false, true},
      {"cmd up", Event::flagsChanged(55, 0), false, true},
      {"right cmd down", Event::flagsChanged(54, CMD), true, true},
      {"right option up", Event::flagsChanged(61, 0), false, true},
      {"fn down", Event::flagsChanged(63, EventFlag::fn), true, true},
      {"a non-modifier as flags-changed is a release", Event::flagsChanged(0, SHIFT), false, true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const EventPlan plan = planEvent(c.event);
    ASSERT_TRUE(plan.keyboard.has_value());
    EXPECT_FALSE(plan.mouse || plan.scroll);
    EXPECT_EQ(plan.keyboard->keyCode, c.event.keyCode);
    EXPECT_EQ(plan.keyboard->keyDown, c.keyDown);
    EXPECT_EQ(plan.keyboard->flagsChanged, c.flagsChanged);
    EXPECT_EQ(plan.keyboard->flags, c.event.flags);
    EXPECT_TRUE(plan.keyboard->unicode.empty());
  }
}

TEST(MacEventPlan, EveryModifierKeyHasItsFlagAndOtherKeysNone) {
  const std::pair<std::uint16_t, std::uint64_t> table[] = {
      {55, CMD},  {54, CMD},  {56, SHIFT}, {60, SHIFT}, {58, EventFlag::option},
      {61, EventFlag::option}, {59, EventFlag::control}, {62, EventFlag::control},
      {63, EventFlag::fn},     {57, EventFlag::capsLock}, {0, 0}, {36, 0}, {53, 0}};
  for (const auto& [key, flag] : table) EXPECT_EQ(modifierFlagOfKey(key), flag) << key;
}

TEST(MacEventPlan, TextGoesAsUtf16WithSurrogatePairsAndRepairedBytes) {
  const std::pair<const char*, std::u16string> cases[] = {
      {"é", u"é"},
      {"€", u"\u20AC"},
      {"😀", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
      {"\r", u"\r"},
      {"a\xFF", std::u16string{u'a', char16_t(0xFFFD)}},
  };
  for (const auto& [text, units] : cases) {
    const EventPlan plan = planEvent(typed(text));
    ASSERT_TRUE(plan.keyboard.has_value());
    EXPECT_EQ(plan.keyboard->unicode, units) << text;
    EXPECT_EQ(plan.keyboard->keyCode, 0);
    EXPECT_EQ(plan.keyboard->flags, 0u);
  }
}

TEST(MacEventPlan, MouseEventsSetOnlyTheFieldsGivenInClickStateThenDeltaOrder) {
  Event move = Event::mouse(EventType::mouseMoved, {100.5, 200.25}, 0);
  move.deltaX = 10;
  move.deltaY = -3;
  EventPlan plan = planEvent(move);
  ASSERT_TRUE(plan.mouse.has_value());
  EXPECT_FALSE(plan.keyboard || plan.scroll);
  EXPECT_EQ(plan.mouse->type, 5u);
  EXPECT_EQ(plan.mouse->location, (Point{100.5, 200.25}));
  EXPECT_EQ(plan.mouse->button, 0u);
  EXPECT_EQ(plan.mouse->fields,
            (std::vector<MouseFieldValue>{{MouseField::deltaX, 10}, {MouseField::deltaY, -3}}));
  EXPECT_EQ(plan.mouse->flags, 0u) << "no modifier held: set to none, not left to the source";

  Event press = Event::mouse(EventType::rightMouseDown, {1, 2}, 1);
  press.clickState = 2;
  press.deltaX = 0;
  press.deltaY = 0;
  plan = planEvent(press);
  ASSERT_TRUE(plan.mouse.has_value());
  EXPECT_EQ(plan.mouse->type, 3u);
  EXPECT_EQ(plan.mouse->button, 1u);
  EXPECT_EQ(plan.mouse->fields, (std::vector<MouseFieldValue>{{MouseField::clickState, 2},
                                                              {MouseField::deltaX, 0},
                                                              {MouseField::deltaY, 0}}));

  Event global = Event::mouse(EventType::otherMouseUp, {5, 6}, 2);
  global.flags = CMD;
  plan = planEvent(global);
  ASSERT_TRUE(plan.mouse.has_value());
  EXPECT_EQ(plan.mouse->type, 26u);
  EXPECT_TRUE(plan.mouse->fields.empty());
  EXPECT_EQ(plan.mouse->flags, CMD);
}

// Quartz scrolls up for a positive wheel 1 and left for a positive wheel 2; our horizontal value
// is positive for right, so it goes negated, the vertical one as it is.
TEST(MacEventPlan, ScrollWheelsHaveQuartzsSignsAndALocationOnlyWhenGiven) {
  const struct {
    std::int32_t up, right;        // ours
    std::int32_t wheel1, wheel2;   // Quartz's
  } cases[] = {
      {30, 0, 30, 0},     {-30, 0, -30, 0},  {0, 40, 0, -40},  {0, -40, 0, 40},
      {-3, 7, -3, -7},    {0, std::numeric_limits<std::int32_t>::min(), 0,
                           std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& c : cases) {
    const EventPlan plan = planEvent(Event::scroll(c.up, c.right));
    ASSERT_TRUE(plan.scroll.has_value());
    EXPECT_FALSE(plan.keyboard || plan.mouse);
    EXPECT_EQ(plan.scroll->wheel1, c.wheel1) << c.up << " up";
    EXPECT_EQ(plan.scroll->wheel2, c.wheel2) << c.right << " right";
    EXPECT_FALSE(plan.scroll->location.has_value());
  }
  Event wheel = Event::scroll(1, 1);
  wheel.location = Point{40, 50};
  EXPECT_EQ(planEvent(wheel).scroll->location, (Point{40, 50}));
}

TEST(MacEventPlan, KeysCarryTheFlagsOfTheirClassBesideTheModifiersHeld) {
  constexpr std::uint64_t ARROW = KeyFlag::numericPad | KeyFlag::secondaryFn;
  constexpr std::uint64_t FN = KeyFlag::secondaryFn;
  const struct {
    const char* what;
    std::vector<std::uint16_t> keys;
    std::uint64_t own;
  } classes[] = {
      {"arrows", {123, 124, 125, 126}, ARROW},
      {"navigation", {115, 116, 117, 119, 121}, FN},
      {"F1 to F20", {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90}, FN},
      {"letters, digits, return, escape, delete, space", {0, 18, 36, 53, 51, 49}, 0},
  };
  for (const auto& c : classes) {
    for (const std::uint16_t key : c.keys) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(key));
      EXPECT_EQ(keyFlagsOfKey(key), c.own);
      for (const std::uint64_t held : {std::uint64_t{0}, EventFlag::control, CMD | SHIFT}) {
        EXPECT_EQ(planEvent(Event::keyDown(key, held)).keyboard->flags, held | c.own);
        EXPECT_EQ(planEvent(Event::keyUp(key, held)).keyboard->flags, held | c.own);
      }
    }
  }
  // A modifier's own change carries only the modifiers.
  EXPECT_EQ(planEvent(Event::flagsChanged(59, EventFlag::control)).keyboard->flags, EventFlag::control);
}

TEST(MacEventPlan, MouseAndScrollEventsAlwaysCarryTheHeldModifiers) {
  for (const std::uint64_t held : {std::uint64_t{0}, CMD, EventFlag::option | SHIFT}) {
    Event click = Event::mouse(EventType::leftMouseDown, {1, 1}, 0);
    click.flags = held;
    EXPECT_EQ(planEvent(click).mouse->flags, held);
    Event wheel = Event::scroll(10, 0);
    wheel.flags = held;
    EXPECT_EQ(planEvent(wheel).scroll->flags, held);
  }
}

}  // namespace
}  // namespace corvane::macos
