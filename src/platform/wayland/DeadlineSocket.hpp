#pragma once
// A unix stream socket whose every wait ends by one deadline, so that a compositor that stopped
// answering costs its caller the time-out and no more.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::wayland {

// The most a compositor's reply may hold: far above any real window list, far below what a
// hostile or garbled length could make us allocate.
inline constexpr size_t MAX_IPC_REPLY_BYTES = size_t{64} << 20;

class DeadlineSocket {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects to the socket at `path` by `deadline`, which every later wait shares; none when
  // that fails.
  static std::optional<DeadlineSocket> connect(const std::string& path, Clock::time_point deadline);
  ~DeadlineSocket();
  DeadlineSocket(DeadlineSocket&& other) noexcept;
  DeadlineSocket& operator=(DeadlineSocket&&) = delete;
  DeadlineSocket(const DeadlineSocket&) = delete;
  DeadlineSocket& operator=(const DeadlineSocket&) = delete;

  // False when the peer went away or did not take it all in time.
  bool sendAll(std::string_view bytes);
  // Exactly `count` bytes; none when the peer closed, failed or was late first.
  std::optional<std::string> receiveExactly(size_t count);
  // Everything until the peer closes; none past `maxBytes`, or when it failed or was late.
  std::optional<std::string> receiveUntilClosed(size_t maxBytes);

 private:
  DeadlineSocket(int fd, Clock::time_point deadline) : fd_(fd), deadline_(deadline) {}
  // Waits until `events` are ready on the socket; false at the deadline or on error.
  bool waitFor(short events);

  int fd_;
  Clock::time_point deadline_;
};

}  // namespace corvane::wayland
