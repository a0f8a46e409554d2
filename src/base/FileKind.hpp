#pragma once
// Names what sits at a path that should have been a regular file, for messages.

#include <sys/types.h>

#include <string>

namespace corvane {

// "a FIFO", "a character device", "a block device", "a socket", "a folder", or "something other
// than a file", from a stat mode.
std::string fileKindOf(mode_t mode);

}  // namespace corvane
