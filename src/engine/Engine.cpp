#include "engine/Engine.hpp"

#include "base/Log.hpp"

namespace corvane {

Engine::Engine(Platform& platform, Settings settings, LogSink log)
    : context_(platform, std::move(settings), std::move(log)) {}

Engine& Engine::shared() {
  // Built lazily: tools are registered before start-up has chosen the platform.
  static Engine engine(processPlatform(), Config::settings(),
                       [](std::string_view line) { corvane::log(line); });
  return engine;
}

}  // namespace corvane
