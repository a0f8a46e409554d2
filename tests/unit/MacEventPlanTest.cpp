// How the macOS backend turns our events into Quartz events: which constructor, which down/up,
// which fields, flags and text. Pure data, so it is checked here; MacEvents.cpp only carries
// the plan out.

#include <gtest/gtest.h>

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
  EXPECT_FALSE(plan.mouse->flags.has_value()) << "no modifier held: the event's own flags stay";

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

TEST(MacEventPlan, ScrollEventsCarryBothWheelsAndALocationOnlyWhenGiven) {
  Event wheel = Event::scroll(-3, 7);
  EventPlan plan = planEvent(wheel);
  ASSERT_TRUE(plan.scroll.has_value());
  EXPECT_FALSE(plan.keyboard || plan.mouse);
  EXPECT_EQ(plan.scroll->wheel1, -3);
  EXPECT_EQ(plan.scroll->wheel2, 7);
  EXPECT_FALSE(plan.scroll->location.has_value());
  wheel.location = Point{40, 50};
  plan = planEvent(wheel);
  ASSERT_TRUE(plan.scroll.has_value());
  EXPECT_EQ(plan.scroll->location, (Point{40, 50}));
}

}  // namespace
}  // namespace corvane::macos
