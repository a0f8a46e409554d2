#pragma once
// The accessibility interface to other apps: their elements (app, windows, parts of windows),
// the attributes and actions of those elements, and this process's trust.
//
// Attribute and action names are the platform's own ("AXTitle", "AXWindows", "AXFrontmost",
// "AXMinimized", "AXMain", "AXPosition", "AXSize", "AXChildren", "AXRole"; "AXRaise"), so the
// engine reads like what it does; a backend maps them to what its system has.
//
// Contract: nothing here throws. A read that fails for any reason (no such element, an app that
// does not answer within the messaging time-out, an attribute the element lacks, no trust) is an
// empty optional; a write or an action that fails returns false. A call on an app that does not
// answer blocks for at most the element's messaging time-out.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "os/Pid.hpp"
#include "platform/Geometry.hpp"

namespace corvane {

// What a backend keeps for one element. Backends derive from it.
class ElementHandle {
 public:
  virtual ~ElementHandle() = default;
  // The same user-interface element (the platform's own equality).
  virtual bool sameElement(const ElementHandle& other) const = 0;
};

// A reference to one accessibility element. Copies refer to the same element and keep it
// alive; the default value refers to nothing.
class Element {
 public:
  Element() = default;
  explicit Element(std::shared_ptr<ElementHandle> handle) : handle_(std::move(handle)) {}

  explicit operator bool() const { return handle_ != nullptr; }
  ElementHandle* handle() const { return handle_.get(); }

  // Equal when both refer to the same user-interface element (or both to nothing), even when
  // they came from different reads.
  friend bool operator==(const Element& a, const Element& b) {
    if (!a.handle_ || !b.handle_) return !a.handle_ && !b.handle_;
    return a.handle_ == b.handle_ || a.handle_->sameElement(*b.handle_);
  }

 private:
  std::shared_ptr<ElementHandle> handle_;
};

using ElementList = std::vector<Element>;

// An attribute's value: a truth value, a text, a point, a size or a list of elements.
using AXValue = std::variant<bool, std::string, Point, Size, ElementList>;

// The value as T when the read succeeded and holds a T; no value otherwise.
template <typename T>
std::optional<T> axAs(const std::optional<AXValue>& value) {
  if (!value) return std::nullopt;
  if (const T* v = std::get_if<T>(&*value)) return *v;
  return std::nullopt;
}

class Accessibility {
 public:
  virtual ~Accessibility() = default;

  // Whether this process may use the accessibility interface, read fresh each time.
  virtual bool isTrusted() = 0;
  // Asks the system to show its grant dialog (and list this process there). The outcome is
  // learnt by reading isTrusted() again.
  virtual void promptForTrust() = 0;
  // On a system without an Accessibility grant, what stands in its way instead when
  // isTrusted() is false: the problem and the fix, each one sentence. None where the grant is
  // the system's own (the reports then give its System Settings steps).
  struct MissingCapability {
    std::string problem;
    std::string fix;
  };
  virtual std::optional<MissingCapability> missingCapability() { return std::nullopt; }

  // The element of the app with this pid. Always an element; reads fail when there is no app.
  virtual Element applicationElement(Pid pid) = 0;
  // No later call on this element blocks longer than `seconds`. Elements read from it (its
  // windows, their children) start with the same time-out.
  virtual void setMessagingTimeout(const Element& element, double seconds) = 0;

  virtual std::optional<AXValue> attribute(const Element& element, std::string_view name) = 0;
  // Best effort: false when the element refused or did not answer.
  virtual bool setAttribute(const Element& element, std::string_view name, const AXValue& value) = 0;
  virtual bool performAction(const Element& element, std::string_view action) = 0;
};

}  // namespace corvane
