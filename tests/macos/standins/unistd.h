// Wrapper for <unistd.h>: the host C library's declarations stand in for the Mac's shared POSIX
// ones; this adds only the confstr name macOS has beyond POSIX. Not used on a Mac.
#pragma once
// Marks this file as a system header, as the one it wraps is: #include_next is an extension.
#pragma GCC system_header

#include_next <unistd.h>

// The per-user temporary directory (what NSTemporaryDirectory returns).
// https://developer.apple.com/library/archive/documentation/System/Conceptual/ManPages_iPhoneOS/man3/confstr.3.html
#define _CS_DARWIN_USER_TEMP_DIR 65537
