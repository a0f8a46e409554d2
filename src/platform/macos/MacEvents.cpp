#include "platform/macos/MacEvents.hpp"

#include "platform/macos/portable/MacEventPlan.hpp"

namespace corvane::macos {
namespace {

// Our numbers are Apple's: the compiler holds them to it wherever Apple's headers are.
static_assert(static_cast<CGEventType>(EventType::leftMouseDown) == kCGEventLeftMouseDown);
static_assert(static_cast<CGEventType>(EventType::leftMouseUp) == kCGEventLeftMouseUp);
static_assert(static_cast<CGEventType>(EventType::rightMouseDown) == kCGEventRightMouseDown);
static_assert(static_cast<CGEventType>(EventType::rightMouseUp) == kCGEventRightMouseUp);
static_assert(static_cast<CGEventType>(EventType::mouseMoved) == kCGEventMouseMoved);
static_assert(static_cast<CGEventType>(EventType::leftMouseDragged) == kCGEventLeftMouseDragged);
static_assert(static_cast<CGEventType>(EventType::rightMouseDragged) == kCGEventRightMouseDragged);
static_assert(static_cast<CGEventType>(EventType::keyDown) == kCGEventKeyDown);
static_assert(static_cast<CGEventType>(EventType::keyUp) == kCGEventKeyUp);
static_assert(static_cast<CGEventType>(EventType::flagsChanged) == kCGEventFlagsChanged);
static_assert(static_cast<CGEventType>(EventType::scrollWheel) == kCGEventScrollWheel);
static_assert(static_cast<CGEventType>(EventType::otherMouseDown) == kCGEventOtherMouseDown);
static_assert(static_cast<CGEventType>(EventType::otherMouseUp) == kCGEventOtherMouseUp);
static_assert(static_cast<CGEventType>(EventType::otherMouseDragged) == kCGEventOtherMouseDragged);
static_assert(FLAGS_CHANGED_TYPE == kCGEventFlagsChanged);
static_assert(EventFlag::capsLock == kCGEventFlagMaskAlphaShift);
static_assert(EventFlag::shift == kCGEventFlagMaskShift);
static_assert(EventFlag::control == kCGEventFlagMaskControl);
static_assert(EventFlag::option == kCGEventFlagMaskAlternate);
static_assert(EventFlag::command == kCGEventFlagMaskCommand);
static_assert(EventFlag::fn == kCGEventFlagMaskSecondaryFn);
static_assert(KeyFlag::numericPad == kCGEventFlagMaskNumericPad);
static_assert(KeyFlag::secondaryFn == kCGEventFlagMaskSecondaryFn);
static_assert(MouseField::clickState == kCGMouseEventClickState);
static_assert(MouseField::deltaX == kCGMouseEventDeltaX);
static_assert(MouseField::deltaY == kCGMouseEventDeltaY);
static_assert(SCROLL_UNIT_PIXEL == kCGScrollEventUnitPixel);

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
    // Always, 0 included: otherwise the event keeps whatever the source filled in.
    CGEventSetFlags(made.get(), static_cast<CGEventFlags>(m->flags));
  } else if (const auto& s = plan.scroll) {
    made = CFRef<CGEventRef>::adopt(CGEventCreateScrollWheelEvent2(
        source_.get(), kCGScrollEventUnitPixel, SCROLL_WHEEL_COUNT, s->wheel1, s->wheel2, 0));
    if (!made) return made;
    if (s->location) CGEventSetLocation(made.get(), cgPoint(*s->location));
    CGEventSetFlags(made.get(), static_cast<CGEventFlags>(s->flags));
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
