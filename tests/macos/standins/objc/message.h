// Stand-in for <objc/message.h>: objc_msgSend in its modern prototype, which callers cast to the
// exact function type of the method they call. Not used on a Mac.
#pragma once

#include <objc/runtime.h>

#ifdef __cplusplus
extern "C" {
#endif

// https://developer.apple.com/documentation/objectivec/objc_msgsend
void objc_msgSend(void);

#ifdef __cplusplus
}
#endif
