#include "base/FileKind.hpp"

#include <sys/stat.h>

namespace corvane {

std::string fileKindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "something other than a file";
}

}  // namespace corvane
