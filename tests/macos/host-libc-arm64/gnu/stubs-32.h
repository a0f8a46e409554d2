// The host's glibc headers are x86_64 ones; for the arm64 target (no __x86_64__) gnu/stubs.h asks
// for the 32-bit stub list, which a 64-bit Debian lacks. The 64-bit list is the right one.
#include <gnu/stubs-64.h>
