#include "platform/wayland/IpcSocketSearch.hpp"

#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace corvane::wayland {
namespace {

bool ownedAs(const std::string& path, uid_t uid, mode_t type) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type && st.st_uid == uid;
}

// The pid on a lock's first line; Hyprland writes its pid there, then its display.
std::optional<Pid> lockPid(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line.empty() || line.size() > 10) return std::nullopt;
  Pid pid = 0;
  for (const char c : line) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

}  // namespace

std::optional<Pid> peerPid(int fd) {
  struct ucred cred {};
  socklen_t size = sizeof cred;
  if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || cred.pid <= 0) {
    return std::nullopt;
  }
  return cred.pid;
}

bool isOwnSocket(const std::string& path, uid_t uid) { return ownedAs(path, uid, S_IFSOCK); }

std::optional<std::string> swaySocketOf(const std::string& runtimeDir, uid_t uid, Pid pid) {
  if (runtimeDir.empty()) return std::nullopt;
  const std::string path = runtimeDir + "/sway-ipc." + std::to_string(uid) + "." +
                           std::to_string(pid) + ".sock";
  if (!isOwnSocket(path, uid)) return std::nullopt;
  return path;
}

std::optional<std::string> hyprlandSocketOf(const std::string& runtimeDir, uid_t uid, Pid pid) {
  if (runtimeDir.empty()) return std::nullopt;
  const std::string hypr = runtimeDir + "/hypr";
  if (!ownedAs(hypr, uid, S_IFDIR)) return std::nullopt;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(hypr, error)) {
    const std::string folder = entry.path().string();
    if (!ownedAs(folder, uid, S_IFDIR)) continue;
    const std::string lock = folder + "/hyprland.lock";
    if (!ownedAs(lock, uid, S_IFREG) || lockPid(lock) != pid) continue;
    const std::string socket = folder + "/.socket.sock";
    if (isOwnSocket(socket, uid)) return socket;
  }
  return std::nullopt;
}

}  // namespace corvane::wayland
