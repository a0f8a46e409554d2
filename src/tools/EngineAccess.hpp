#pragma once
// How tool handlers reach the window engine: the process's engine in the server, a test's own
// engine on a simulated desktop in tests. Called once per tool call, never stored by a handler.

#include <functional>

#include "engine/Engine.hpp"

namespace corvane {

using EngineAccess = std::function<Engine&()>;

}  // namespace corvane
