#include "platform/macos/MacAccessibility.hpp"

#include <ApplicationServices/ApplicationServices.h>

#include <type_traits>

#include "platform/macos/CFConvert.hpp"
#include "platform/macos/CFRef.hpp"

namespace corvane::macos {
namespace {

// One AXUIElement. The messaging time-out is kept with it because the system keeps it per
// element: elements read from this one are given the same, as the contract promises.
class MacElement final : public ElementHandle {
 public:
  MacElement(CFRef<AXUIElementRef> ref, float timeout) : ref_(std::move(ref)), timeout_(timeout) {
    if (ref_ && timeout_ > 0) AXUIElementSetMessagingTimeout(ref_.get(), timeout_);
  }

  bool sameElement(const ElementHandle& other) const override {
    const auto* mac = dynamic_cast<const MacElement*>(&other);
    return mac && ref_ && mac->ref_ && CFEqual(ref_.get(), mac->ref_.get());
  }

  AXUIElementRef ref() const { return ref_.get(); }
  float timeout() const { return timeout_; }
  void setTimeout(float seconds) {
    timeout_ = seconds;
    if (ref_) AXUIElementSetMessagingTimeout(ref_.get(), seconds);
  }

 private:
  CFRef<AXUIElementRef> ref_;
  float timeout_;  // 0: the system's default
};

MacElement* macElement(const Element& element) {
  return dynamic_cast<MacElement*>(element.handle());
}

ElementList elementList(CFArrayRef array, float timeout) {
  ElementList list;
  const CFIndex count = CFArrayGetCount(array);
  list.reserve(static_cast<size_t>(count));
  for (CFIndex i = 0; i < count; ++i) {
    const CFTypeRef item = CFArrayGetValueAtIndex(array, i);
    if (!item || CFGetTypeID(item) != AXUIElementGetTypeID()) continue;
    auto ref = CFRef<AXUIElementRef>::retain(static_cast<AXUIElementRef>(item));
    list.emplace_back(std::make_shared<MacElement>(std::move(ref), timeout));
  }
  return list;
}

std::optional<AXValue> geometry(AXValueRef value) {
  switch (AXValueGetType(value)) {
    case kAXValueTypeCGPoint: {
      CGPoint p{};
      if (!AXValueGetValue(value, kAXValueTypeCGPoint, &p)) return std::nullopt;
      return Point{p.x, p.y};
    }
    case kAXValueTypeCGSize: {
      CGSize s{};
      if (!AXValueGetValue(value, kAXValueTypeCGSize, &s)) return std::nullopt;
      return Size{s.width, s.height};
    }
    default:
      return std::nullopt;
  }
}

// Our value as a new Core Foundation object, or an empty reference for a list (nothing takes
// one).
CFRef<CFTypeRef> cfValue(const AXValue& value) {
  return std::visit(
      [](const auto& v) -> CFRef<CFTypeRef> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return CFRef<CFTypeRef>::retain(v ? kCFBooleanTrue : kCFBooleanFalse);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return CFRef<CFTypeRef>::adopt(cfString(v).release());
        } else if constexpr (std::is_same_v<T, Point>) {
          const CGPoint p{v.x, v.y};
          return CFRef<CFTypeRef>::adopt(AXValueCreate(kAXValueTypeCGPoint, &p));
        } else if constexpr (std::is_same_v<T, Size>) {
          const CGSize s{v.width, v.height};
          return CFRef<CFTypeRef>::adopt(AXValueCreate(kAXValueTypeCGSize, &s));
        } else {
          return CFRef<CFTypeRef>();
        }
      },
      value);
}

}  // namespace

bool MacAccessibility::isTrusted() { return AXIsProcessTrusted(); }

void MacAccessibility::promptForTrust() {
  const void* keys[] = {kAXTrustedCheckOptionPrompt};
  const void* values[] = {kCFBooleanTrue};
  const auto options = CFRef<CFDictionaryRef>::adopt(
      CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                         &kCFTypeDictionaryValueCallBacks));
  // The answer is not looked at: the grant is read again afterwards.
  AXIsProcessTrustedWithOptions(options.get());
}

Element MacAccessibility::applicationElement(Pid pid) {
  auto ref = CFRef<AXUIElementRef>::adopt(AXUIElementCreateApplication(pid));
  return Element(std::make_shared<MacElement>(std::move(ref), 0.0f));
}

void MacAccessibility::setMessagingTimeout(const Element& element, double seconds) {
  if (MacElement* mac = macElement(element)) mac->setTimeout(static_cast<float>(seconds));
}

std::optional<AXValue> MacAccessibility::attribute(const Element& element, std::string_view name) {
  const MacElement* mac = macElement(element);
  const auto attribute = cfString(name);
  if (!mac || !mac->ref() || !attribute) return std::nullopt;
  CFRef<CFTypeRef> value;
  if (AXUIElementCopyAttributeValue(mac->ref(), attribute.get(), value.out()) != kAXErrorSuccess ||
      !value) {
    return std::nullopt;
  }
  const CFTypeID type = CFGetTypeID(value.get());
  if (type == CFBooleanGetTypeID()) return *boolean(value.get());
  if (type == CFStringGetTypeID()) {
    if (auto text = utf8(value.get())) return *text;
    return std::nullopt;
  }
  if (type == AXValueGetTypeID()) return geometry(static_cast<AXValueRef>(value.get()));
  if (type == CFArrayGetTypeID()) {
    return elementList(static_cast<CFArrayRef>(value.get()), mac->timeout());
  }
  return std::nullopt;
}

bool MacAccessibility::setAttribute(const Element& element, std::string_view name,
                                    const AXValue& value) {
  const MacElement* mac = macElement(element);
  const auto attribute = cfString(name);
  if (!mac || !mac->ref() || !attribute) return false;
  const CFRef<CFTypeRef> cf = cfValue(value);
  if (!cf) return false;
  return AXUIElementSetAttributeValue(mac->ref(), attribute.get(), cf.get()) == kAXErrorSuccess;
}

bool MacAccessibility::performAction(const Element& element, std::string_view action) {
  const MacElement* mac = macElement(element);
  const auto name = cfString(action);
  if (!mac || !mac->ref() || !name) return false;
  return AXUIElementPerformAction(mac->ref(), name.get()) == kAXErrorSuccess;
}

}  // namespace corvane::macos
