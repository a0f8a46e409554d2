// The gate every window tool passes: a desktop to work with, then the Accessibility grant, with
// the system's prompt shown at most once per process.

#include "engine/Engine.hpp"
#include "engine/Permissions.hpp"
#include "mcp/Tool.hpp"

namespace corvane {

void Engine::requireDesktop() {
  if (auto missing = platform_.missingDesktop()) throw ToolError(*missing);
}

void Engine::requireTrust(bool prompt) {
  requireDesktop();
  // Qualified: the member hides the free function of the same name.
  corvane::requireTrust(platform_, prompted_,
                        prompt ? TrustPrompt::oncePerProcess : TrustPrompt::never);
}

}  // namespace corvane
