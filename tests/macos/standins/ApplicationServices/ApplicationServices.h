// Stand-in for <ApplicationServices/ApplicationServices.h>: the CoreGraphics and accessibility
// (HIServices) declarations the macOS backend uses, written from Apple's documentation so that the
// backend compiles on Linux for an Apple target. Not used on a Mac.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <sys/types.h>  // pid_t

#ifdef __cplusplus
extern "C" {
#endif

// ---- CoreGraphics: geometry ----

// CGFloat is double on 64-bit targets.
// https://developer.apple.com/documentation/coregraphics/cgfloat
typedef double CGFloat;

// https://developer.apple.com/documentation/coregraphics/cgpoint
// https://developer.apple.com/documentation/coregraphics/cgsize
// https://developer.apple.com/documentation/coregraphics/cgrect
struct CGPoint {
  CGFloat x;
  CGFloat y;
};
typedef struct CGPoint CGPoint;
struct CGSize {
  CGFloat width;
  CGFloat height;
};
typedef struct CGSize CGSize;
struct CGRect {
  CGPoint origin;
  CGSize size;
};
typedef struct CGRect CGRect;

// https://developer.apple.com/documentation/coregraphics/cgerror
STANDIN_CF_ENUM(int32_t, CGError) {
    kCGErrorSuccess = 0,
};

// ---- CoreGraphics: displays ----

// https://developer.apple.com/documentation/coregraphics/cgdirectdisplayid
// https://developer.apple.com/documentation/coregraphics/cgdisplaymode
typedef uint32_t CGDirectDisplayID;
typedef struct CGDisplayMode *CGDisplayModeRef;

// https://developer.apple.com/documentation/coregraphics/cggetactivedisplaylist(_:_:_:)
// https://developer.apple.com/documentation/coregraphics/cgmaindisplayid()
// https://developer.apple.com/documentation/coregraphics/cgdisplaybounds(_:)
// https://developer.apple.com/documentation/coregraphics/cgdisplaycopydisplaymode(_:)
// https://developer.apple.com/documentation/coregraphics/cgdisplaymodegetwidth(_:)
// https://developer.apple.com/documentation/coregraphics/cgdisplaymodegetpixelwidth(_:)
// https://developer.apple.com/documentation/coregraphics/cgdisplaymoderelease(_:)
CGError CGGetActiveDisplayList(uint32_t maxDisplays, CGDirectDisplayID *activeDisplays,
                               uint32_t *displayCount);
CGDirectDisplayID CGMainDisplayID(void);
CGRect CGDisplayBounds(CGDirectDisplayID display);
CGDisplayModeRef CGDisplayCopyDisplayMode(CGDirectDisplayID display);
size_t CGDisplayModeGetWidth(CGDisplayModeRef mode);
size_t CGDisplayModeGetPixelWidth(CGDisplayModeRef mode);
void CGDisplayModeRelease(CGDisplayModeRef mode);

// https://developer.apple.com/documentation/coregraphics/cgwarpmousecursorposition(_:)
CGError CGWarpMouseCursorPosition(CGPoint newCursorPosition);

// https://developer.apple.com/documentation/coregraphics/cgpreflightscreencaptureaccess()
// https://developer.apple.com/documentation/coregraphics/cgrequestscreencaptureaccess()
bool CGPreflightScreenCaptureAccess(void);
bool CGRequestScreenCaptureAccess(void);

// https://developer.apple.com/documentation/coregraphics/cgsessioncopycurrentdictionary()
CFDictionaryRef CGSessionCopyCurrentDictionary(void);

// ---- CoreGraphics: windows ----

// https://developer.apple.com/documentation/coregraphics/cgwindowid
// https://developer.apple.com/documentation/coregraphics/kcgnullwindowid
// https://developer.apple.com/documentation/coregraphics/cgwindowlistoption
typedef uint32_t CGWindowID;
#define kCGNullWindowID ((CGWindowID)0)
STANDIN_CF_OPTIONS(uint32_t, CGWindowListOption) {
    kCGWindowListOptionAll = 0,
    kCGWindowListOptionOnScreenOnly = (1 << 0),
    kCGWindowListExcludeDesktopElements = (1 << 4),
};

// https://developer.apple.com/documentation/coregraphics/kcgwindowlayer
// https://developer.apple.com/documentation/coregraphics/kcgwindowownerpid
// https://developer.apple.com/documentation/coregraphics/kcgwindowbounds
// https://developer.apple.com/documentation/coregraphics/kcgwindowalpha
extern const CFStringRef kCGWindowLayer;
extern const CFStringRef kCGWindowOwnerPID;
extern const CFStringRef kCGWindowBounds;
extern const CFStringRef kCGWindowAlpha;

// https://developer.apple.com/documentation/coregraphics/cgrectmakewithdictionaryrepresentation(_:_:)
bool CGRectMakeWithDictionaryRepresentation(CFDictionaryRef dict, CGRect *rect);

// https://developer.apple.com/documentation/coregraphics/cgwindowlistcopywindowinfo(_:_:)
CFArrayRef CGWindowListCopyWindowInfo(CGWindowListOption option, CGWindowID relativeToWindow);

// ---- CoreGraphics: events ----

// https://developer.apple.com/documentation/coregraphics/cgevent
// https://developer.apple.com/documentation/coregraphics/cgeventsource
typedef struct __CGEvent *CGEventRef;
typedef struct __CGEventSource *CGEventSourceRef;

// https://developer.apple.com/documentation/coregraphics/cgeventtype
STANDIN_CF_ENUM(uint32_t, CGEventType) {
    kCGEventNull = 0,
    kCGEventLeftMouseDown = 1,
    kCGEventLeftMouseUp = 2,
    kCGEventRightMouseDown = 3,
    kCGEventRightMouseUp = 4,
    kCGEventMouseMoved = 5,
    kCGEventLeftMouseDragged = 6,
    kCGEventRightMouseDragged = 7,
    kCGEventKeyDown = 10,
    kCGEventKeyUp = 11,
    kCGEventFlagsChanged = 12,
    kCGEventScrollWheel = 22,
    kCGEventOtherMouseDown = 25,
    kCGEventOtherMouseUp = 26,
    kCGEventOtherMouseDragged = 27,
};

// https://developer.apple.com/documentation/coregraphics/cgeventflags
STANDIN_CF_OPTIONS(uint64_t, CGEventFlags) {
    kCGEventFlagMaskAlphaShift = 0x00010000,
    kCGEventFlagMaskShift = 0x00020000,
    kCGEventFlagMaskControl = 0x00040000,
    kCGEventFlagMaskAlternate = 0x00080000,
    kCGEventFlagMaskCommand = 0x00100000,
    kCGEventFlagMaskNumericPad = 0x00200000,
    kCGEventFlagMaskHelp = 0x00400000,
    kCGEventFlagMaskSecondaryFn = 0x00800000,
};

// https://developer.apple.com/documentation/coregraphics/cgkeycode
typedef uint16_t CGKeyCode;

// https://developer.apple.com/documentation/coregraphics/cgmousebutton
STANDIN_CF_ENUM(uint32_t, CGMouseButton) {
    kCGMouseButtonLeft = 0,
    kCGMouseButtonRight = 1,
    kCGMouseButtonCenter = 2,
};

// https://developer.apple.com/documentation/coregraphics/cgeventfield
STANDIN_CF_ENUM(uint32_t, CGEventField) {
    kCGMouseEventClickState = 1,
    kCGMouseEventDeltaX = 4,
    kCGMouseEventDeltaY = 5,
};

// https://developer.apple.com/documentation/coregraphics/cgeventtaplocation
STANDIN_CF_ENUM(uint32_t, CGEventTapLocation) {
    kCGHIDEventTap = 0,
    kCGSessionEventTap = 1,
    kCGAnnotatedSessionEventTap = 2,
};

// https://developer.apple.com/documentation/coregraphics/cgscrolleventunit
STANDIN_CF_ENUM(uint32_t, CGScrollEventUnit) {
    kCGScrollEventUnitPixel = 0,
    kCGScrollEventUnitLine = 1,
};

// https://developer.apple.com/documentation/coregraphics/cgeventsourcestateid
STANDIN_CF_ENUM(int32_t, CGEventSourceStateID) {
    kCGEventSourceStatePrivate = -1,
    kCGEventSourceStateCombinedSessionState = 0,
    kCGEventSourceStateHIDSystemState = 1,
};

// https://developer.apple.com/documentation/coregraphics/cgeventsourcecreate(_:)
CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID stateID);

// https://developer.apple.com/documentation/coregraphics/cgeventcreatekeyboardevent(_:_:_:)
// https://developer.apple.com/documentation/coregraphics/cgeventsettype(_:_:)
// https://developer.apple.com/documentation/coregraphics/cgeventsetflags(_:_:)
// https://developer.apple.com/documentation/coregraphics/cgeventkeyboardsetunicodestring(_:_:_:)
CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown);
void CGEventSetType(CGEventRef event, CGEventType type);
void CGEventSetFlags(CGEventRef event, CGEventFlags flags);
void CGEventKeyboardSetUnicodeString(CGEventRef event, UniCharCount stringLength,
                                     const UniChar *unicodeString);

// https://developer.apple.com/documentation/coregraphics/cgeventcreatemouseevent(_:_:_:_:)
// https://developer.apple.com/documentation/coregraphics/cgeventsetintegervaluefield(_:_:_:)
// https://developer.apple.com/documentation/coregraphics/cgeventcreatescrollwheelevent2(_:_:_:_:_:_:)
// https://developer.apple.com/documentation/coregraphics/cgeventsetlocation(_:_:)
CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType mouseType,
                                   CGPoint mouseCursorPosition, CGMouseButton mouseButton);
void CGEventSetIntegerValueField(CGEventRef event, CGEventField field, int64_t value);
CGEventRef CGEventCreateScrollWheelEvent2(CGEventSourceRef source, CGScrollEventUnit units,
                                          uint32_t wheelCount, int32_t wheel1, int32_t wheel2,
                                          int32_t wheel3);
void CGEventSetLocation(CGEventRef event, CGPoint location);

// https://developer.apple.com/documentation/coregraphics/cgeventposttopid(_:_:)
// https://developer.apple.com/documentation/coregraphics/cgeventpost(_:_:)
void CGEventPostToPid(pid_t pid, CGEventRef event);
void CGEventPost(CGEventTapLocation tap, CGEventRef event);

// ---- Accessibility (HIServices) ----

// https://developer.apple.com/documentation/applicationservices/axuielement
// https://developer.apple.com/documentation/applicationservices/axvalue
typedef const struct __AXUIElement *AXUIElementRef;
typedef const struct __AXValue *AXValueRef;

// https://developer.apple.com/documentation/applicationservices/axerror
STANDIN_CF_ENUM(int32_t, AXError) {
    kAXErrorSuccess = 0,
    kAXErrorFailure = -25200,
    kAXErrorIllegalArgument = -25201,
    kAXErrorInvalidUIElement = -25202,
    kAXErrorInvalidUIElementObserver = -25203,
    kAXErrorCannotComplete = -25204,
    kAXErrorAttributeUnsupported = -25205,
    kAXErrorActionUnsupported = -25206,
    kAXErrorNotificationUnsupported = -25207,
    kAXErrorNotImplemented = -25208,
    kAXErrorNotificationAlreadyRegistered = -25209,
    kAXErrorNotificationNotRegistered = -25210,
    kAXErrorAPIDisabled = -25211,
    kAXErrorNoValue = -25212,
    kAXErrorParameterizedAttributeUnsupported = -25213,
    kAXErrorNotEnoughPrecision = -25214,
};

// https://developer.apple.com/documentation/applicationservices/axvaluetype
STANDIN_CF_ENUM(UInt32, AXValueType) {
    kAXValueTypeCGPoint = 1,
    kAXValueTypeCGSize = 2,
    kAXValueTypeCGRect = 3,
    kAXValueTypeCFRange = 4,
    kAXValueTypeAXError = 5,
    kAXValueTypeIllegal = 0,
};
// The older names: plain UInt32 constants, kept beside the AXValueType ones (not marked
// deprecated in the headers).
// https://developer.apple.com/documentation/applicationservices/kaxvaluecgpointtype
// https://developer.apple.com/documentation/applicationservices/kaxvaluecgsizetype
static const UInt32 kAXValueCGPointType = 1;
static const UInt32 kAXValueCGSizeType = 2;

// https://developer.apple.com/documentation/applicationservices/axuielementgettypeid()
// https://developer.apple.com/documentation/applicationservices/axvaluegettypeid()
CFTypeID AXUIElementGetTypeID(void);
CFTypeID AXValueGetTypeID(void);

// https://developer.apple.com/documentation/applicationservices/axuielementcreateapplication(_:)
// https://developer.apple.com/documentation/applicationservices/axuielementsetmessagingtimeout(_:_:)
// https://developer.apple.com/documentation/applicationservices/axuielementcopyattributevalue(_:_:_:)
// https://developer.apple.com/documentation/applicationservices/axuielementsetattributevalue(_:_:_:)
// https://developer.apple.com/documentation/applicationservices/axuielementperformaction(_:_:)
AXUIElementRef AXUIElementCreateApplication(pid_t pid);
AXError AXUIElementSetMessagingTimeout(AXUIElementRef element, float timeoutInSeconds);
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                      CFTypeRef *value);
AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                     CFTypeRef value);
AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action);

// https://developer.apple.com/documentation/applicationservices/axisprocesstrusted()
// https://developer.apple.com/documentation/applicationservices/axisprocesstrustedwithoptions(_:)
// https://developer.apple.com/documentation/applicationservices/kaxtrustedcheckoptionprompt
Boolean AXIsProcessTrusted(void);
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options);
extern CFStringRef kAXTrustedCheckOptionPrompt;

// https://developer.apple.com/documentation/applicationservices/axvaluecreate(_:_:)
// https://developer.apple.com/documentation/applicationservices/axvaluegettype(_:)
// https://developer.apple.com/documentation/applicationservices/axvaluegetvalue(_:_:_:)
AXValueRef AXValueCreate(AXValueType theType, const void *valuePtr);
AXValueType AXValueGetType(AXValueRef value);
Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void *valuePtr);

#ifdef __cplusplus
}
#endif
