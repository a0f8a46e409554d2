#include "platform/wayland/DeadlineSocket.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace corvane::wayland {
namespace {

using Clock = DeadlineSocket::Clock;

// Whole milliseconds left until `deadline`, rounded up so a wait never ends early; 0 when past.
int millisecondsLeft(Clock::time_point deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, 1 << 30));
}

bool connectedAfterWait(int fd, Clock::time_point deadline) {
  pollfd entry{fd, POLLOUT, 0};
  for (;;) {
    const int ms = millisecondsLeft(deadline);
    if (ms == 0) return false;
    const int ready = poll(&entry, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
}

}  // namespace

std::optional<DeadlineSocket> DeadlineSocket::connect(const std::string& path,
                                                      Clock::time_point deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  DeadlineSocket connection(fd, deadline);
  for (;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      return connection;
    }
    if (errno == EINPROGRESS || errno == EINTR) {
      if (connectedAfterWait(fd, deadline)) return connection;
      return std::nullopt;
    }
    // A unix socket whose listener's backlog is full refuses at once instead of queueing us:
    // the compositor is busy, so try again shortly, until the deadline.
    if (errno != EAGAIN) return std::nullopt;
    const int ms = millisecondsLeft(deadline);
    if (ms == 0) return std::nullopt;
    poll(nullptr, 0, std::min(ms, 10));
  }
}

DeadlineSocket::~DeadlineSocket() {
  if (fd_ >= 0) close(fd_);
}

DeadlineSocket::DeadlineSocket(DeadlineSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), deadline_(other.deadline_) {}

bool DeadlineSocket::waitFor(short events) {
  pollfd entry{fd_, events, 0};
  for (;;) {
    const int ms = millisecondsLeft(deadline_);
    if (ms == 0) return false;
    const int ready = poll(&entry, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    // An error or hang-up counts as ready: the next send or receive says which it was.
    return ready > 0 && !(entry.revents & POLLNVAL);
  }
}

bool DeadlineSocket::sendAll(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL: a compositor that went away must not end us with SIGPIPE.
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(POLLOUT)) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<std::string> DeadlineSocket::receiveExactly(size_t count) {
  std::string bytes(count, '\0');
  size_t filled = 0;
  while (filled < count) {
    const ssize_t got = recv(fd_, bytes.data() + filled, count - filled, 0);
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitFor(POLLIN)) return std::nullopt;
    } else {
      return std::nullopt;  // closed early, or failed
    }
  }
  return bytes;
}

std::optional<std::string> DeadlineSocket::receiveUntilClosed(size_t maxBytes) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
    if (got > 0) {
      if (static_cast<size_t>(got) > maxBytes - bytes.size()) return std::nullopt;
      bytes.append(chunk, static_cast<size_t>(got));
    } else if (got == 0) {
      return bytes;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!waitFor(POLLIN)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
}

}  // namespace corvane::wayland
