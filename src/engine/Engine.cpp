#include "engine/Engine.hpp"

namespace corvane {

Engine::Engine(Platform& platform, Settings settings, LogSink log)
    : context_(platform, std::move(settings), std::move(log)) {}

}  // namespace corvane
