#include "platform/wayland/WaylandConnection.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace corvane::wayland {
namespace {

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
  static const wl_registry_listener listener{&WaylandConnection::announced,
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

void WaylandConnection::announced(void* self, wl_registry*, unsigned int, const char* interface,
                                  unsigned int) {
  static_cast<WaylandConnection*>(self)->globals_.insert(interface);
}

bool WaylandConnection::roundTrip() {
  if (broken_) return false;
  bool done = false;
  static const wl_callback_listener listener{
      [](void* flag, wl_callback*, uint32_t) { *static_cast<bool*>(flag) = true; }};
  wl_callback* callback = wl_display_sync(display_);
  wl_callback_add_listener(callback, &listener, &done);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(callTimeout_);
  const int fd = wl_display_get_fd(display_);
  while (!done && !broken_) {
    // The read protocol of libwayland: events already queued are dispatched first, then the
    // socket is read only after poll says there is something, so a silent compositor costs a
    // bounded wait and never a blocked read.
    if (wl_display_prepare_read(display_) != 0) {
      if (wl_display_dispatch_pending(display_) < 0) broken_ = true;
      continue;
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display_);
      broken_ = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled <= 0) {
      wl_display_cancel_read(display_);
      if (polled < 0 && errno == EINTR) continue;
      broken_ = true;  // silent past the time-out, or the poll failed
      break;
    }
    if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
      broken_ = true;
    }
  }
  wl_callback_destroy(callback);
  return done && !broken_;
}

}  // namespace corvane::wayland
