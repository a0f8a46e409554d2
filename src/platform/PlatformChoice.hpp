#pragma once
// What CORVANE_MCP_PLATFORM and CORVANE_MCP_SIM choose, and the checks that stop start-up when
// the choice cannot work. Kept apart from the factory, which connects backends, so that the
// connection commands (and the setup window's module) can check the choice an AI app's entry
// will pass to the server with the very code the server runs, without connecting to anything.

#include <stdexcept>
#include <string>
#include <string_view>

#include "base/Environment.hpp"
#include "platform/sim/SimScenario.hpp"

namespace corvane {

// A choice that must stop start-up (a bad scenario file, an unknown backend name). Its message
// is one line naming the file or variable and the problem.
class PlatformStartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The variable's value as the server reads it: blanks and line breaks around it do not count;
// empty when it is not set.
std::string platformVariable(const Environment& env, std::string_view name);

// The simulated desktop's scenario: the file CORVANE_MCP_SIM names, or the built-in demo.
// Throws PlatformStartupError naming the file and what is wrong with it.
sim::Scenario chosenScenario(const Environment& env);

// The error for a CORVANE_MCP_PLATFORM value that no build knows.
PlatformStartupError unknownBackend(const std::string& name);

// True for the real backends' names in any build ("x11", "macos"); one this build lacks gives
// a server without a desktop, not a failed start.
bool namesRealBackend(std::string_view name);

// Throws PlatformStartupError when a server started with `env` would stop at start-up: an
// unknown backend name, or a scenario file that cannot be loaded. Connects to no desktop and
// writes nothing (the journal is not opened).
void checkPlatformChoice(const Environment& env);

}  // namespace corvane
