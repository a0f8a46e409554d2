#include "platform/Platform.hpp"

#include "platform/NoDesktop.hpp"

namespace corvane {
namespace {

std::unique_ptr<Platform>& slot() {
  static std::unique_ptr<Platform> platform;
  return platform;
}

}  // namespace

Platform& processPlatform() {
  auto& platform = slot();
  if (!platform) {
    platform = std::make_unique<NoDesktop>("the server started without choosing a platform backend",
                                           "corvane-mcp");
  }
  return *platform;
}

void setProcessPlatform(std::unique_ptr<Platform> platform) { slot() = std::move(platform); }

}  // namespace corvane
