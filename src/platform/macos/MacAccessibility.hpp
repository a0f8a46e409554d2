#pragma once
// The Accessibility interface of macOS (HIServices' AXUIElement calls), as the platform's
// Accessibility group.

#include "platform/Accessibility.hpp"

namespace corvane::macos {

class MacAccessibility final : public Accessibility {
 public:
  bool isTrusted() override;
  void promptForTrust() override;
  Element applicationElement(Pid pid) override;
  void setMessagingTimeout(const Element& element, double seconds) override;
  std::optional<AXValue> attribute(const Element& element, std::string_view name) override;
  bool setAttribute(const Element& element, std::string_view name, const AXValue& value) override;
  bool performAction(const Element& element, std::string_view action) override;
};

}  // namespace corvane::macos
