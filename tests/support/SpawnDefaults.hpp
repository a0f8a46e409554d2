#pragma once
// A child that tests start begins with default signal handling and an empty mask, whatever the
// test runner blocks or ignores.

#include <signal.h>
#include <spawn.h>

namespace corvane::testing {

inline void useDefaultSignals(posix_spawnattr_t& attr) {
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace corvane::testing
