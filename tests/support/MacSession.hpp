#pragma once
// Test apps on the Mac's own desktop: corvane_mac_client processes (MacClientMain.cpp) started
// for one test and stopped with it. Unlike a private X server, the desktop is the user's: the
// session touches nothing but the processes it started.

#include <sys/types.h>

#include <string>
#include <vector>

#include "ChildProcess.hpp"
#include "Eventually.hpp"

namespace corvane::testing {

class MacSession {
 public:
  MacSession() = default;
  ~MacSession();
  MacSession(const MacSession&) = delete;
  MacSession& operator=(const MacSession&) = delete;

  // Starts a client with `arguments` and waits until its windows are up; its pid, or -1.
  pid_t startClient(const std::vector<std::string>& arguments);

  // The name the system gives the client app (its executable's name).
  static std::string clientName();

 private:
  std::vector<ChildProcess> children_;  // stopped with the session
};

}  // namespace corvane::testing
