#pragma once
// Writing an image into the file a capture was given, the way an in-process capture stands in
// for the capture command: only into a regular file with no other name, never through a link,
// never blocking on a FIFO or a device, so nothing put in the file's place gets written.

#include <string>
#include <string_view>

namespace corvane {

// Replaces the contents of the regular file at `path` (created, mode 0600, when missing) with
// `bytes`. 0 on success, otherwise the errno of the failure: ELOOP for a symbolic link, EINVAL
// for anything but a regular file, EMLINK for a file with another name (a hard link),
// ENOSPC or EDQUOT when the disk is full, ENXIO for a FIFO nobody reads.
int writeCaptureFile(const std::string& path, std::string_view bytes);

}  // namespace corvane
