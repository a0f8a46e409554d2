#include "platform/wayland/WaylandConnection.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace corvane::wayland {
namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A socket connected to `path`, or -1 with errno set.
int connectSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::open(const std::string& name,
                                                           const std::string& runtimeDir,
                                                           double callTimeout,
                                                           std::string& reason) {
  std::string path = name;
  if (!name.starts_with('/')) {
    // A relative name lives in the session's runtime folder, as libwayland resolves it.
    if (runtimeDir.empty()) {
      reason = "XDG_RUNTIME_DIR is not set, so WAYLAND_DISPLAY=" + name + " names no socket";
      return nullptr;
    }
    path = runtimeDir + "/" + name;
  }
  const int fd = connectSocket(path);
  if (fd < 0) {
    reason = "the compositor at WAYLAND_DISPLAY=" + name + " cannot be reached (" + path + ": " +
             std::strerror(errno) + ")";
    return nullptr;
  }
  wl_display* display = wl_display_connect_to_fd(fd);
  if (!display) {
    close(fd);
    reason = "the compositor at WAYLAND_DISPLAY=" + name + " cannot be reached";
    return nullptr;
  }
  std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display, name, callTimeout));
  static const wl_registry_listener listener{&WaylandConnection::onGlobal,
                                             [](void*, wl_registry*, uint32_t) {}};
  connection->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(connection->registry_, &listener, connection.get());
  if (!connection->roundTrip()) {
    reason = "the compositor at WAYLAND_DISPLAY=" + name + " does not answer";
    return nullptr;
  }
  return connection;
}

WaylandConnection::WaylandConnection(wl_display* display, std::string name, double callTimeout)
    : display_(display), name_(std::move(name)), callTimeout_(callTimeout) {}

WaylandConnection::~WaylandConnection() {
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);  // also closes the socket
}

void WaylandConnection::onGlobal(void* self, wl_registry*, unsigned int id, const char* interface,
                                 unsigned int version) {
  auto* connection = static_cast<WaylandConnection*>(self);
  connection->globals_.insert(interface);
  connection->announced_.push_back({id, interface, version});
}

void* WaylandConnection::bind(std::uint32_t name, const wl_interface* interface,
                              std::uint32_t version) {
  return wl_registry_bind(registry_, name, interface, version);
}

double WaylandConnection::deadline() const { return steadySeconds() + callTimeout_; }

bool WaylandConnection::flush() {
  if (broken_) return false;
  // Everything goes out before the next request is made: libwayland's own buffer is small, and
  // a request that finds it full while the socket is too ends the connection. A socket that
  // stays full (a compositor that stopped reading) costs at most the call time-out.
  const double until = deadline();
  while (wl_display_flush(display_) < 0) {
    const double left = until - steadySeconds();
    pollfd writable{wl_display_get_fd(display_), POLLOUT, 0};
    if (errno != EAGAIN || left <= 0 ||
        (poll(&writable, 1, static_cast<int>(std::ceil(left * 1000))) < 0 && errno != EINTR)) {
      broken_ = true;
      break;
    }
  }
  return !broken_;
}

bool WaylandConnection::readOnce(double deadline, bool mustCome) {
  // The read protocol of libwayland: events already queued are dispatched first, then the
  // socket is read only after poll says there is something, so a silent compositor costs a
  // bounded wait and never a blocked read.
  while (!broken_ && wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) broken_ = true;
  }
  if (broken_) return false;
  if (!flush()) {
    wl_display_cancel_read(display_);
    return false;
  }
  int polled = 0;
  do {
    const double left = deadline - steadySeconds();
    pollfd ready{wl_display_get_fd(display_), POLLIN, 0};
    polled = poll(&ready, 1, left > 0 ? static_cast<int>(std::ceil(left * 1000)) : 0);
  } while (polled < 0 && errno == EINTR);
  if (polled <= 0) {
    wl_display_cancel_read(display_);
    if (polled < 0 || mustCome) broken_ = true;
    return !broken_;
  }
  if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
    broken_ = true;
  }
  return !broken_;
}

int WaylandConnection::error() const { return wl_display_get_error(display_); }

bool WaylandConnection::recover() {
  if (!broken_) return true;
  if (error() != 0) return false;
  broken_ = false;
  return roundTrip();
}

bool WaylandConnection::pump() { return readOnce(0, false); }

bool WaylandConnection::roundTrip() {
  if (broken_) return false;
  bool done = false;
  static const wl_callback_listener listener{
      [](void* flag, wl_callback*, uint32_t) { *static_cast<bool*>(flag) = true; }};
  wl_callback* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &listener, &done);
  const bool answered = waitUntil([&] { return done; });
  wl_callback_destroy(callback);
  return answered;
}

}  // namespace corvane::wayland
