#include "platform/macos/MacEvents.hpp"

#include "platform/macos/portable/MacEventPlan.hpp"

namespace corvane::macos {
namespace {

CGPoint cgPoint(Point p) { return CGPoint{p.x, p.y}; }

}  // namespace

MacEvents::MacEvents()
    : source_(CFRef<CGEventSourceRef>::adopt(CGEventSourceCreate(kCGEventSourceStatePrivate))) {}

CFRef<CGEventRef> MacEvents::make(const Event& event) const {
  const EventPlan plan = planEvent(event);
  CFRef<CGEventRef> made;
  if (const auto& k = plan.keyboard) {
    made = CFRef<CGEventRef>::adopt(CGEventCreateKeyboardEvent(source_.get(), k->keyCode, k->keyDown));
    if (!made) return made;
    if (k->flagsChanged) CGEventSetType(made.get(), kCGEventFlagsChanged);
    CGEventSetFlags(made.get(), k->flags);
    if (!k->unicode.empty()) {
      CGEventKeyboardSetUnicodeString(made.get(), static_cast<UniCharCount>(k->unicode.size()),
                                      reinterpret_cast<const UniChar*>(k->unicode.data()));
    }
  } else if (const auto& m = plan.mouse) {
    made = CFRef<CGEventRef>::adopt(CGEventCreateMouseEvent(
        source_.get(), static_cast<CGEventType>(m->type), cgPoint(m->location),
        static_cast<CGMouseButton>(m->button)));
    if (!made) return made;
    for (const MouseFieldValue& f : m->fields) {
      CGEventSetIntegerValueField(made.get(), static_cast<CGEventField>(f.field), f.value);
    }
    if (m->flags) CGEventSetFlags(made.get(), *m->flags);
  } else if (const auto& s = plan.scroll) {
    made = CFRef<CGEventRef>::adopt(CGEventCreateScrollWheelEvent2(
        source_.get(), kCGScrollEventUnitPixel, SCROLL_WHEEL_COUNT, s->wheel1, s->wheel2, 0));
    if (!made) return made;
    if (s->location) CGEventSetLocation(made.get(), cgPoint(*s->location));
    if (s->flags) CGEventSetFlags(made.get(), *s->flags);
  }
  return made;
}

bool MacEvents::postToPid(Pid pid, const Event& event) {
  const CFRef<CGEventRef> made = make(event);
  if (!made) return false;
  CGEventPostToPid(pid, made.get());
  return true;
}

bool MacEvents::postToSystem(const Event& event) {
  const CFRef<CGEventRef> made = make(event);
  if (!made) return false;
  CGEventPost(kCGHIDEventTap, made.get());
  return true;
}

void MacEvents::warpCursor(Point point) { CGWarpMouseCursorPosition(cgPoint(point)); }

}  // namespace corvane::macos
