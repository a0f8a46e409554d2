#pragma once
// Writing a whole buffer to a file descriptor.

#include <string_view>

namespace corvane {

// Writes all of `bytes` to `fd`, retrying on EINTR and short writes. False when the write failed.
bool writeAll(int fd, std::string_view bytes);

}  // namespace corvane
