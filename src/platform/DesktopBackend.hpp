#pragma once
// One entry of the table of desktop backends that the platform factory probes.
//
// A backend's connect() either returns its platform, ready to use, or says in a few words why
// it cannot start here ("DISPLAY is not set"); that reason ends up in the start-up log and in
// the sentence every tool reports when no desktop is usable. connect() never throws.

#include <memory>
#include <string>
#include <string_view>

#include "base/Environment.hpp"
#include "platform/Platform.hpp"

namespace corvane {

struct Connection {
  std::unique_ptr<Platform> platform;  // set when the backend connected
  std::string reason;                  // otherwise, why it cannot start
};

using ConnectFunction = Connection (*)(const Environment& env);

struct DesktopBackend {
  std::string_view name;  // the value of CORVANE_MCP_PLATFORM that asks for it
  ConnectFunction connect;
};

}  // namespace corvane
