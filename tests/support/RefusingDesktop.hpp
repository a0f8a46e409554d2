#pragma once
// A platform whose pasteboard and URL handler refuse, as the X11 backend's do; everything else is
// the wrapped platform's.

#include <string>

#include "platform/PlatformWrapper.hpp"

namespace corvane::testing {

class RefusingDesktop final : public PlatformWrapper, Desktop {
 public:
  explicit RefusingDesktop(Platform& inner) : PlatformWrapper(inner) {}
  Desktop& desktop() override { return *this; }
  bool setPasteboardText(const std::string&) override { return false; }
  bool openURL(const std::string&) override { return false; }
};

}  // namespace corvane::testing
