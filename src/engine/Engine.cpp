#include "engine/Engine.hpp"

#include "mcp/Log.hpp"

namespace corvane {
namespace {

// Every call on an app's element gives up after this long, so a hung app cannot stall a tool
// for more than a second per call.
constexpr double MESSAGING_TIMEOUT = 1.0;

}  // namespace

Engine::Engine(Platform& platform, Settings settings, LogSink log)
    : platform_(platform), settings_(std::move(settings)), log_(std::move(log)) {}

Engine& Engine::shared() {
  // Built lazily: tools are registered before start-up has chosen the platform.
  static Engine engine(processPlatform(), Config::settings(),
                       [](std::string_view line) { corvane::log(line); });
  return engine;
}

void Engine::pause(double seconds) {
  if (seconds > 0) platform_.clock().sleep(seconds);
}

Element Engine::appElement(Pid pid) {
  Accessibility& ax = platform_.accessibility();
  Element app = ax.applicationElement(pid);
  ax.setMessagingTimeout(app, MESSAGING_TIMEOUT);
  return app;
}

void Engine::post(Pid pid, const Event& event) {
  // The backend creates every event from its one private event source; an event it cannot
  // create is skipped and the sequence goes on.
  platform_.events().postToPid(pid, event);
}

}  // namespace corvane
