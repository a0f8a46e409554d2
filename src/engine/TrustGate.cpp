#include "engine/TrustGate.hpp"

#include "engine/Permissions.hpp"
#include "base/ToolError.hpp"

namespace corvane {

void TrustGate::requireDesktop() const {
  if (auto missing = context_.platform().missingDesktop()) throw ToolError(*missing);
}

void TrustGate::requireTrust(bool prompt) {
  requireDesktop();
  // Qualified: the member hides the free function of the same name.
  corvane::requireTrust(context_.platform(), prompted_,
                        prompt ? TrustPrompt::oncePerProcess : TrustPrompt::never);
}

}  // namespace corvane
