#pragma once
// How one of our events becomes a Quartz event: which constructor, which fields, which flags.
// Worked out here as plain data, so the arithmetic and the tables are tested on every system;
// MacEvents.cpp only carries the plan out.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Events.hpp"

namespace corvane::macos {

// Quartz's integer fields of a mouse event.
namespace MouseField {
inline constexpr std::uint32_t clickState = 1;
inline constexpr std::uint32_t deltaX = 4;
inline constexpr std::uint32_t deltaY = 5;
}  // namespace MouseField

inline constexpr std::uint32_t FLAGS_CHANGED_TYPE = 12;

// Flags a real keyboard sets on some keys whatever modifiers are held: the arrows come from the
// keypad's cluster and the function row, and those and the navigation keys carry SecondaryFn.
namespace KeyFlag {
inline constexpr std::uint64_t numericPad = 0x200000;
inline constexpr std::uint64_t secondaryFn = 0x800000;
}  // namespace KeyFlag
inline constexpr std::uint32_t SCROLL_UNIT_PIXEL = 0;
inline constexpr std::uint32_t SCROLL_WHEEL_COUNT = 2;

// The flag that a modifier key holds down (both sides of a pair share one), or 0 for a key
// that is no modifier.
std::uint64_t modifierFlagOfKey(std::uint16_t keyCode);

// The flags a hardware key of this code carries on its own (KeyFlag), 0 for most keys: arrows
// numericPad and secondaryFn; Home, End, Page Up, Page Down, forward delete and F1 to F20
// secondaryFn.
std::uint64_t keyFlagsOfKey(std::uint16_t keyCode);

struct KeyboardPlan {
  std::uint16_t keyCode = 0;
  bool keyDown = true;        // the constructor's down/up
  bool flagsChanged = false;  // then retyped as a flags-changed event
  // Always set: the modifiers we hold, and for a key down or up the key's own flags.
  std::uint64_t flags = 0;
  std::u16string unicode{};   // set as the event's text when not empty
};

struct MouseFieldValue {
  std::uint32_t field;
  std::int64_t value;
  friend bool operator==(const MouseFieldValue&, const MouseFieldValue&) = default;
};

struct MousePlan {
  std::uint32_t type = 0;
  Point location{};
  std::uint32_t button = 0;
  std::vector<MouseFieldValue> fields{};  // in the order they are set
  std::uint64_t flags = 0;                // always set, 0 included: the modifiers we hold
};

struct ScrollPlan {
  // Quartz scrolls up for a positive wheel 1 and left for a positive wheel 2, so wheel 2 is our
  // horizontal value negated (ours is positive for right).
  std::int32_t wheel1 = 0;  // vertical, pixels, positive for up
  std::int32_t wheel2 = 0;  // horizontal, pixels, positive for left
  std::optional<Point> location{};
  std::uint64_t flags = 0;  // always set, 0 included
};

struct EventPlan {
  std::optional<KeyboardPlan> keyboard{};
  std::optional<MousePlan> mouse{};
  std::optional<ScrollPlan> scroll{};
};

// Exactly one member of the result is set.
EventPlan planEvent(const Event& event);

}  // namespace corvane::macos
