#include "platform/wayland/CompositorIpc.hpp"

#include <filesystem>

#include "platform/wayland/HyprlandIpc.hpp"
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

std::unique_ptr<CompositorIpc> compositorIpcFor(const Environment& env, double timeoutSeconds) {
  if (const std::string swaySock = valueOf(env, "SWAYSOCK"); !swaySock.empty()) {
    return std::make_unique<SwayIpc>(swaySock, timeoutSeconds);
  }
  const std::string signature = valueOf(env, "HYPRLAND_INSTANCE_SIGNATURE");
  if (!isPlainSignature(signature)) return nullptr;
  return std::make_unique<HyprlandIpc>(hyprlandSocketPath(env, signature), timeoutSeconds);
}

}  // namespace corvane::wayland
