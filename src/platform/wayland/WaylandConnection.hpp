#pragma once
// One connection to a Wayland compositor: the socket, the registry's globals, and a round trip
// that waits for the compositor at most the call time-out, so a compositor that stopped
// answering makes a call fail instead of hanging it.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct wl_display;
struct wl_interface;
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
  // Handles what the compositor has sent so far, without waiting for more; false when the
  // connection is broken.
  bool pump();
  // Sends the requests made so far, waiting at most the call time-out for room in the socket;
  // false when the connection is broken.
  bool flush();
  bool alive() const { return !broken_; }
  // Takes the connection as broken by a time-out seen elsewhere (the compositor's IPC stayed
  // silent past the bound); recover() may find it answering again.
  void abandon() { broken_ = true; }
  // After a time-out: whether the compositor answers again on the same connection (it had
  // stopped, and runs again). The connection then works again; one that really broke stays so.
  bool recover();
  // Why the connection broke, as an errno value (EPROTO: a protocol error); 0 while it works
  // or when the compositor only went silent.
  int error() const;
  // Waits until `done` holds, handling events as they come, at most the call time-out; false
  // when it did not hold in time or the connection broke.
  template <typename Done>
  bool waitUntil(Done done) {
    const double until = deadline();
    while (!done()) {
      if (!readOnce(until, true)) return false;
    }
    return true;
  }

  wl_display* display() const { return display_; }
  // Binds the global of `interface` announced with this name number, at most `version`.
  void* bind(std::uint32_t name, const wl_interface* interface, std::uint32_t version);

  const std::string& name() const { return name_; }
  // The interface names of the globals announced so far.
  const std::set<std::string>& globals() const { return globals_; }
  struct Global {
    std::uint32_t name;
    std::string interface;
    std::uint32_t version;
  };
  // Every global announced so far, in order.
  const std::vector<Global>& announced() const { return announced_; }

 private:
  WaylandConnection(wl_display* display, std::string name, double callTimeout);
  static void onGlobal(void* self, wl_registry* registry, unsigned int id, const char* interface,
                       unsigned int version);
  // The end of a call's wait from now, in steady seconds.
  double deadline() const;
  // Reads and handles one batch of events, waiting for it until `deadline` (steady seconds).
  // With `mustCome`, silence until then breaks the connection (a compositor that stopped
  // answering); without, it is just nothing new. False when the connection is broken.
  bool readOnce(double deadline, bool mustCome);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  std::string name_;
  double callTimeout_;
  bool broken_ = false;
  std::set<std::string> globals_;
  std::vector<Global> announced_;
};

}  // namespace corvane::wayland
