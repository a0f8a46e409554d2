#pragma once
// A platform that describes itself as another desktop would (a backend's name, no system
// grant); everything else is the wrapped platform's.

#include <utility>

#include "platform/PlatformWrapper.hpp"

namespace corvane::testing {

class DescribedDesktop final : public PlatformWrapper {
 public:
  DescribedDesktop(Platform& inner, DesktopFacts facts)
      : PlatformWrapper(inner), facts_(std::move(facts)) {}
  std::optional<DesktopFacts> desktopFacts() override { return facts_; }

 private:
  DesktopFacts facts_;
};

}  // namespace corvane::testing
