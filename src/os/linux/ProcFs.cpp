#include "os/linux/ProcFs.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace corvane::os {
namespace {

// App ids and process names are ASCII.
std::string asciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

bool processRuns(Pid pid) {
  if (pid <= 0) return false;
  // EPERM: it runs, it is just not ours to signal.
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  // A process that has ended but whose parent has not yet collected it (a zombie) runs no more.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  const size_t name = stat.rfind(')');
  return name == std::string::npos || name + 2 >= stat.size() || stat[name + 2] != 'Z';
}

std::optional<std::string> processName(Pid pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  if (!in || !std::getline(in, name) || name.empty()) return std::nullopt;
  return name;
}

std::vector<Pid> ownProcessesNamed(const std::string& name) {
  std::vector<Pid> found;
  const std::string wanted = asciiLower(name);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string digits = entry.path().filename();
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st {};
    if (stat(entry.path().c_str(), &st) != 0 || st.st_uid != getuid()) continue;
    const Pid pid = static_cast<Pid>(std::stol(digits));
    std::error_code ignored;
    const std::string exe = std::filesystem::read_symlink(entry.path() / "exe", ignored).filename();
    if (asciiLower(processName(pid).value_or("")) == wanted || asciiLower(exe) == wanted) {
      found.push_back(pid);
    }
  }
  return found;
}

}  // namespace corvane::os
