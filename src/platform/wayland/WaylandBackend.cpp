#include "platform/wayland/WaylandBackend.hpp"

#include "platform/wayland/WaylandConnection.hpp"
#include "platform/wayland/WaylandProbe.hpp"
#include "text/Unicode.hpp"

namespace corvane::wayland {
namespace {

std::string variable(const Environment& env, const char* name) {
  const auto it = env.find(name);
  return it == env.end() ? std::string() : std::string(text::trimWhitespaceAndNewlines(it->second));
}

}  // namespace

Connection connect(const Environment& env) { return connect(env, WAYLAND_CALL_TIMEOUT); }

Connection connect(const Environment& env, double callTimeout) {
  const std::string name = variable(env, "WAYLAND_DISPLAY");
  if (name.empty()) return {nullptr, "WAYLAND_DISPLAY is not set"};
  std::string reason;
  const auto connection =
      WaylandConnection::open(name, variable(env, "XDG_RUNTIME_DIR"), callTimeout, reason);
  if (!connection) return {nullptr, reason};
  const std::vector<std::string> missing = missingGlobals(connection->globals());
  if (!missing.empty()) return {nullptr, missingProtocolsReason(missing, env)};
  // The compositor has all it takes; the windows, keys, pointer and captures come next.
  return {nullptr, "the compositor at WAYLAND_DISPLAY=" + name +
                       " offers every protocol needed, but this build's Wayland backend cannot "
                       "drive windows yet"};
}

}  // namespace corvane::wayland
