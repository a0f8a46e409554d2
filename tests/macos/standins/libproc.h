// Stand-in for <libproc.h>: the path of a process's executable. Not used on a Mac.
// Apple documents these only in the SDK's own libproc.h and sys/proc_info.h; there is no
// documentation page to cite.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// 4 * MAXPATHLEN, MAXPATHLEN being 1024 on macOS.
#define PROC_PIDPATHINFO_MAXSIZE (4 * 1024)

// Returns the path's length, or 0 or less on failure (errno set).
int proc_pidpath(int pid, void *buffer, uint32_t buffersize);

#ifdef __cplusplus
}
#endif
