#pragma once
// The gate every window tool passes: a desktop to work with, then the Accessibility grant, with
// the system's prompt shown at most once per process.

#include "engine/EngineContext.hpp"

namespace corvane {

class TrustGate {
 public:
  explicit TrustGate(const EngineContext& context) : context_(context) {}

  // Throws the platform's missing-desktop sentence when there is no desktop to work with.
  void requireDesktop() const;
  // Returns when this process may use the accessibility interface; throws ToolError otherwise.
  // The desktop check comes first; `prompt` allows the system's prompt, once per process.
  void requireTrust(bool prompt);

 private:
  const EngineContext& context_;
  bool prompted_ = false;
};

}  // namespace corvane
