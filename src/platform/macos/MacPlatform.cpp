#include "platform/macos/MacPlatform.hpp"

#include <ApplicationServices/ApplicationServices.h>
#include <dlfcn.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>

#include "os/ExecutablePath.hpp"
#include "os/SystemProcess.hpp"
#include "platform/macos/CFConvert.hpp"
#include "platform/macos/MacBackend.hpp"
#include "platform/macos/ObjC.hpp"

namespace corvane::macos {
namespace {

// Private functions of the system, looked up by name and never linked, so that a macOS without
// them still runs the program (it then cannot disclaim, and says so).
using ResponsibleForPid = pid_t (*)(pid_t);
using SetDisclaim = int (*)(posix_spawnattr_t*, int);

ResponsibleForPid responsibleForPid() {
  return reinterpret_cast<ResponsibleForPid>(
      dlsym(RTLD_DEFAULT, "responsibility_get_pid_responsible_for_pid"));
}

SetDisclaim setDisclaim() {
  return reinterpret_cast<SetDisclaim>(dlsym(RTLD_DEFAULT, "responsibility_spawnattrs_setdisclaim"));
}

// The type of plain-text pasteboard items (NSPasteboardTypeString's value).
constexpr const char* PLAIN_TEXT_TYPE = "public.utf8-plain-text";
// NSApplicationActivationPolicyRegular: a Dock icon and a menu bar.
constexpr NSInteger REGULAR_POLICY = 0;

}  // namespace

std::string MacPlatform::description() const {
  return "macOS desktop (Accessibility and Quartz event services)";
}

Pid MacPlatform::ownPid() { return getpid(); }

std::optional<Pid> MacPlatform::responsiblePid(Pid pid) {
  const ResponsibleForPid lookup = responsibleForPid();
  if (!lookup) return std::nullopt;
  const pid_t responsible = lookup(pid);
  if (responsible <= 0) return std::nullopt;
  return responsible;
}

std::optional<std::string> MacPlatform::pidPath(Pid pid) { return os::pidPath(pid); }

std::string MacPlatform::executablePath() { return corvane::executablePath(); }

std::optional<std::string> MacPlatform::mainBundleId() {
  const CFBundleRef bundle = CFBundleGetMainBundle();
  if (!bundle) return std::nullopt;
  return utf8(CFBundleGetIdentifier(bundle));
}

bool MacPlatform::canDisclaim() { return setDisclaim() != nullptr; }

SpawnResult MacPlatform::spawnDisclaimed(const std::string& path,
                                         const std::vector<std::string>& argv,
                                         const std::vector<std::string>& environment) {
  const SetDisclaim disclaim = setDisclaim();
  if (!disclaim) return {.pid = -1, .error = ENOSYS};
  return os::spawnProgram(path, argv, environment,
                          [disclaim](posix_spawnattr_t& attributes) { return disclaim(&attributes, 1); });
}

bool MacPlatform::setPasteboardText(const std::string& text) {
  objc::AutoreleasePool pool;
  const auto string = cfString(text);
  const auto type = cfString(PLAIN_TEXT_TYPE);
  const id pasteboard = objc::send<id>(objc::classNamed("NSPasteboard"), "generalPasteboard");
  if (!pasteboard || !string || !type) return false;
  objc::send<NSInteger>(pasteboard, "clearContents");
  return objc::send<BOOL>(pasteboard, "setString:forType:", objc::bridged(string.get()),
                                objc::bridged(type.get()));
}

bool MacPlatform::openURL(const std::string& url) {
  objc::AutoreleasePool pool;
  const auto text = cfString(url);
  if (!text) return false;
  const id nsURL = objc::send<id>(objc::classNamed("NSURL"), "URLWithString:",
                                     objc::bridged(text.get()));
  const id workspace = objc::send<id>(objc::classNamed("NSWorkspace"), "sharedWorkspace");
  if (!nsURL || !workspace) return false;
  return objc::send<BOOL>(workspace, "openURL:", nsURL);
}

void MacPlatform::becomeRegularApp() {
  objc::AutoreleasePool pool;
  const id app = objc::send<id>(objc::classNamed("NSApplication"), "sharedApplication");
  if (app) objc::send<BOOL>(app, "setActivationPolicy:", REGULAR_POLICY);
}

Connection connect(const Environment&) {
  // Without a window-server session (ssh, a daemon) no window can be listed or driven.
  const auto session = CFRef<CFDictionaryRef>::adopt(CGSessionCopyCurrentDictionary());
  if (!session) {
    return {nullptr, "this process is not in a logged-in user's window-server session (started "
                     "over ssh or as a daemon?); run it from the user's desktop session"};
  }
  return {std::make_unique<MacPlatform>(), {}};
}

}  // namespace corvane::macos
