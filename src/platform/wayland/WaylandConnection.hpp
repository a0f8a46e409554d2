#pragma once
// One connection to a Wayland compositor: the socket, the registry's globals, and a round trip
// that waits for the compositor at most the call time-out, so a compositor that stopped
// answering makes a call fail instead of hanging it.

#include <memory>
#include <set>
#include <string>

struct wl_display;
struct wl_registry;

namespace corvane::wayland {

// How long any wait for the compositor may last (seconds), as for the X server.
inline constexpr double WAYLAND_CALL_TIMEOUT = 5.0;

class WaylandConnection {
 public:
  // Connects to `name` (WAYLAND_DISPLAY: a socket in `runtimeDir`, or an absolute path) and reads
  // the globals the compositor offers. Null and the reason in `reason` when it cannot.
  static std::unique_ptr<WaylandConnection> open(const std::string& name,
                                                 const std::string& runtimeDir, double callTimeout,
                                                 std::string& reason);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  // Waits until the compositor has handled every request so far, at most the call time-out.
  // False when it did not answer in time or the connection broke; the connection then stays
  // broken.
  bool roundTrip();
  bool alive() const { return !broken_; }

  const std::string& name() const { return name_; }
  // The interface names of the globals announced so far.
  const std::set<std::string>& globals() const { return globals_; }

 private:
  WaylandConnection(wl_display* display, std::string name, double callTimeout);
  static void announced(void* self, wl_registry* registry, unsigned int id, const char* interface,
                        unsigned int version);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  std::string name_;
  double callTimeout_;
  bool broken_ = false;
  std::set<std::string> globals_;
};

}  // namespace corvane::wayland
