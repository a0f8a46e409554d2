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
inline constexpr std::uint32_t SCROLL_UNIT_PIXEL = 0;
inline constexpr std::uint32_t SCROLL_WHEEL_COUNT = 2;

// The flag that a modifier key holds down (both sides of a pair share one), or 0 for a key
// that is no modifier.
std::uint64_t modifierFlagOfKey(std::uint16_t keyCode);

struct KeyboardPlan {
  std::uint16_t keyCode = 0;
  bool keyDown = true;        // the constructor's down/up
  bool flagsChanged = false;  // then retyped as a flags-changed event
  std::uint64_t flags = 0;    // always set: a key carries exactly the modifiers we hold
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
  std::optional<std::uint64_t> flags{};   // only when some modifier is held
};

struct ScrollPlan {
  std::int32_t wheel1 = 0;  // vertical, pixels
  std::int32_t wheel2 = 0;  // horizontal, pixels
  std::optional<Point> location{};
  std::optional<std::uint64_t> flags{};
};

struct EventPlan {
  std::optional<KeyboardPlan> keyboard{};
  std::optional<MousePlan> mouse{};
  std::optional<ScrollPlan> scroll{};
};

// Exactly one member of the result is set.
EventPlan planEvent(const Event& event);

}  // namespace corvane::macos
