// Wrapper for <time.h>: the host C library's declarations stand in for the Mac's shared POSIX
// ones; this adds only the clock macOS has beyond them. Not used on a Mac.
#pragma once
// Marks this file as a system header, as the one it wraps is: #include_next is an extension.
#pragma GCC system_header

#include_next <time.h>

// Monotonic time that does not advance while the machine sleeps.
// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man3/clock_gettime.3.html
#define CLOCK_UPTIME_RAW 8
