// Stand-in for <crt_externs.h>: the process's environment block for code outside the main
// program (a loadable bundle cannot name `environ`). Not used on a Mac.
// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man7/environ.7.html
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

char ***_NSGetEnviron(void);

#ifdef __cplusplus
}
#endif
