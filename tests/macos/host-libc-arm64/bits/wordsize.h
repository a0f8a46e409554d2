// The host's x86_64 glibc takes any target without __x86_64__ for a 32-bit one (32-bit intptr_t,
// ssize_t ...). arm64 macOS is LP64 like the host: keep the host's 64-bit values.
#define __WORDSIZE 64
#define __WORDSIZE_TIME64_COMPAT32 1
#define __SYSCALL_WORDSIZE 64
