#pragma once
// Finding the compositor's IPC socket when the session's variables did not reach us (an app
// started by a launcher or a user service that never imported SWAYSOCK): the compositor is the
// process at the other end of the Wayland socket, and sway and Hyprland both name their IPC
// after it in the runtime folder. Only sockets of this user are ever taken.

#include <sys/types.h>

#include <optional>
#include <string>

#include "os/Pid.hpp"

namespace corvane::wayland {

// The pid of the process at the other end of the connected Unix socket `fd`; none when the
// system does not tell it.
std::optional<Pid> peerPid(int fd);

// True when `path` is itself a socket (not a link to one) owned by `uid`.
bool isOwnSocket(const std::string& path, uid_t uid);

// sway's socket of the compositor `pid` in `runtimeDir`, as sway names it for its user
// (sway-ipc.<uid>.<pid>.sock); none when it is missing or not `uid`'s own socket.
std::optional<std::string> swaySocketOf(const std::string& runtimeDir, uid_t uid, Pid pid);

// The socket of the Hyprland instance whose lock names `pid` (hypr/<signature>/hyprland.lock
// and .socket.sock in `runtimeDir`); none when no folder, lock and socket of `uid` fit.
std::optional<std::string> hyprlandSocketOf(const std::string& runtimeDir, uid_t uid, Pid pid);

}  // namespace corvane::wayland
