#include "platform/wayland/CompositorIpc.hpp"

#include <unistd.h>

#include <filesystem>

#include "platform/wayland/HyprlandIpc.hpp"
#include "platform/wayland/IpcSocketSearch.hpp"
#include "platform/wayland/SwayIpc.hpp"

namespace corvane::wayland {
namespace {

std::string valueOf(const Environment& env, std::string_view name) {
  const auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

// The signature names a folder of Hyprland's; it must not lead anywhere else.
bool isPlainSignature(const std::string& signature) {
  return !signature.empty() && signature.find('/') == std::string::npos &&
         signature.find("..") == std::string::npos;
}

// Hyprland's socket lives in the runtime folder; older versions kept it in /tmp.
std::string hyprlandSocketPath(const Environment& env, const std::string& signature) {
  const std::string inFolder = "/hypr/" + signature + "/.socket.sock";
  const std::string runtimeDir = valueOf(env, "XDG_RUNTIME_DIR");
  std::error_code error;
  if (!runtimeDir.empty() && std::filesystem::exists(runtimeDir + inFolder, error)) {
    return runtimeDir + inFolder;
  }
  return "/tmp" + inFolder;
}

}  // namespace

IpcFound compositorIpcFor(const Environment& env, std::optional<Pid> compositor,
                          double timeoutSeconds) {
  if (const std::string swaySock = valueOf(env, "SWAYSOCK"); !swaySock.empty()) {
    return {std::make_unique<SwayIpc>(swaySock, timeoutSeconds), {}};
  }
  if (const std::string signature = valueOf(env, "HYPRLAND_INSTANCE_SIGNATURE");
      isPlainSignature(signature)) {
    return {std::make_unique<HyprlandIpc>(hyprlandSocketPath(env, signature), timeoutSeconds), {}};
  }
  if (!compositor) {
    return {nullptr,
            "neither SWAYSOCK nor HYPRLAND_INSTANCE_SIGNATURE is set, and the compositor's pid "
            "is unknown, so its IPC socket cannot be looked for"};
  }
  const std::string runtimeDir = valueOf(env, "XDG_RUNTIME_DIR");
  if (auto path = swaySocketOf(runtimeDir, getuid(), *compositor)) {
    return {std::make_unique<SwayIpc>(*path, timeoutSeconds), {}};
  }
  if (auto path = hyprlandSocketOf(runtimeDir, getuid(), *compositor)) {
    return {std::make_unique<HyprlandIpc>(*path, timeoutSeconds), {}};
  }
  return {nullptr, "SWAYSOCK is not set and no sway IPC socket of the compositor (pid " +
                       std::to_string(*compositor) +
                       ") was found in XDG_RUNTIME_DIR, nor a Hyprland instance of it"};
}

}  // namespace corvane::wayland
