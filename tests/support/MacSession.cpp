#include "MacSession.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "SpawnDefaults.hpp"
#include "base/Environment.hpp"

namespace corvane::testing {

std::string MacSession::clientName() { return std::filesystem::path(CORVANE_MAC_CLIENT).filename(); }

pid_t MacSession::startClient(const std::vector<std::string>& arguments) {
  const std::string ready = std::filesystem::temp_directory_path() /
                            ("corvane-mac-client-" + std::to_string(getpid()) + "-" +
                             std::to_string(children_.size()));
  std::filesystem::remove(ready);
  std::vector<std::string> argv{CORVANE_MAC_CLIENT, "--ready", ready};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  useDefaultSignals(attr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0].c_str(), nullptr, &attr, cargv.data(), environmentBlock());
  posix_spawnattr_destroy(&attr);
  if (error != 0) return -1;
  children_.push_back(pid);
  const bool up = eventually(10, [&] { return std::filesystem::exists(ready); });
  std::filesystem::remove(ready);
  return up ? pid : -1;
}

MacSession::~MacSession() {
  for (const pid_t pid : children_) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

}  // namespace corvane::testing
