#include "MacSession.hpp"

#include <unistd.h>

#include <filesystem>

namespace corvane::testing {

std::string MacSession::clientName() { return std::filesystem::path(CORVANE_MAC_CLIENT).filename(); }

pid_t MacSession::startClient(const std::vector<std::string>& arguments) {
  const std::string ready = std::filesystem::temp_directory_path() /
                            ("corvane-mac-client-" + std::to_string(getpid()) + "-" +
                             std::to_string(children_.size()));
  std::filesystem::remove(ready);
  std::vector<std::string> argv{CORVANE_MAC_CLIENT, "--ready", ready};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildProcess child(argv);
  if (!child.started()) return -1;
  const pid_t pid = child.pid();
  children_.push_back(std::move(child));
  const bool up = eventually(10, [&] { return std::filesystem::exists(ready); });
  std::filesystem::remove(ready);
  return up ? pid : -1;
}

// Asked to end, as a user quitting them would.
MacSession::~MacSession() {
  for (ChildProcess& child : children_) child.stop();
}

}  // namespace corvane::testing
