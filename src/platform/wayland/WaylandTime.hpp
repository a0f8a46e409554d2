#pragma once
// The time stamp of an input event sent to the compositor: milliseconds of the monotonic clock,
// as real input devices stamp theirs (the base is undefined; only differences count).

#include <chrono>
#include <cstdint>

namespace corvane::wayland {

inline std::uint32_t eventTime() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace corvane::wayland
