#pragma once
// Quartz events: keyboard, mouse and scroll events from one private event source, posted to a
// process or at the HID level, and cursor warps.

#include <ApplicationServices/ApplicationServices.h>

#include "platform/Events.hpp"
#include "platform/macos/CFRef.hpp"

namespace corvane::macos {

class MacEvents final : public Events {
 public:
  MacEvents();

  bool postToPid(Pid pid, const Event& event) override;
  bool postToSystem(const Event& event) override;
  void warpCursor(Point point) override;

 private:
  CFRef<CGEventRef> make(const Event& event) const;

  // A private source: the events carry none of the real keyboard's modifier state. May be
  // empty, which Quartz accepts.
  CFRef<CGEventSourceRef> source_;
};

}  // namespace corvane::macos
