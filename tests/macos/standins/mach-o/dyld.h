// Stand-in for <mach-o/dyld.h>: the running executable's path. Not used on a Mac.
// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man3/dyld.3.html
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// 0 on success; -1 when the buffer is too small, with *bufsize set to the size needed.
int _NSGetExecutablePath(char *buf, uint32_t *bufsize);

#ifdef __cplusplus
}
#endif
