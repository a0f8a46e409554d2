// The gate every window tool passes. For now it only reads the platform's trust flag; the full
// check with the one-time prompt and the trust report replaces requireTrust below.

#include "engine/Engine.hpp"
#include "mcp/Tool.hpp"

namespace corvane {

void Engine::requireDesktop() {
  if (auto missing = platform_.missingDesktop()) throw ToolError(*missing);
}

void Engine::requireTrust(bool /*prompt*/) {
  requireDesktop();
  if (platform_.accessibility().isTrusted()) return;
  throw ToolError("Accessibility permission missing.");
}

}  // namespace corvane
