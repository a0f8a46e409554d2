#pragma once
// The Wayland desktop as the platform's groups share it: the session with the compositor (made
// anew after a loss), the compositor's IPC where it has one, and the windows with what each
// source says of them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Environment.hpp"
#include "os/Pid.hpp"
#include "platform/Geometry.hpp"
#include "platform/wayland/CompositorIpc.hpp"
#include "platform/wayland/WaylandSession.hpp"

namespace corvane::wayland {

struct DesktopWindow {
  std::shared_ptr<Toplevel> toplevel;
  // From the compositor's IPC; without one, the one process of this user named like the app id.
  std::optional<Pid> pid;
  std::optional<Rect> frame;  // the content's rectangle in the layout, from the same
};

// Connects to the compositor that `env` names (WAYLAND_DISPLAY, XDG_RUNTIME_DIR) and binds
// what the backend needs; null with the reason when it cannot.
std::unique_ptr<WaylandSession> connectSession(const Environment& env, double callTimeout,
                                               std::string& reason);
// A variable of `env`, trimmed; empty when unset.
std::string variable(const Environment& env, const char* name);

class WaylandDesktop {
 public:
  WaylandDesktop(std::unique_ptr<WaylandSession> session, Environment env, double callTimeout);

  // The session, or null while the compositor is lost.
  WaylandSession* session() { return session_.get(); }
  bool alive() const { return session_ && session_->connection().alive(); }
  // Makes sure the compositor still answers (one round trip); when it does not, drops the
  // session and connects again. False when there is no compositor to work with.
  bool ensureAlive();
  std::uint64_t generation() const { return generation_; }
  // WAYLAND_DISPLAY as given.
  const std::string& displayName() const { return displayName_; }
  // XDG_RUNTIME_DIR as given; empty when unset.
  std::string runtimeDir() const { return variable(env_, "XDG_RUNTIME_DIR"); }
  // The buttons a session that was lost held down, which its pointer could not release; taken
  // once, for the new session's pointer to release.
  std::set<std::uint32_t> takeUnreleasedButtons() { return std::exchange(unreleasedButtons_, {}); }
  // The compositor's IPC, or null when it has none we speak.
  CompositorIpc* ipc() { return ipc_.get(); }
  // Without an IPC, what was looked for and not found ("SWAYSOCK is not set and ...").
  const std::string& ipcMissing() const { return ipcMissing_; }

  // The open windows, front to back (the focused one first, then the newest), after reading
  // what the compositor has reported. Pids and frames come from the IPC, read again when the
  // windows changed or the last read is older than a moment.
  std::vector<DesktopWindow> windows();
  // What windows() says of one toplevel; none when it is closed.
  std::optional<DesktopWindow> window(const Toplevel& toplevel);

  // A tool call begins: the IPC's earlier answers no longer place a window.
  void beginCall() {
    viewsThisCall_ = false;
    placeProblem_.clear();
  }
  // Where the window lies now, for the pointer and capture: from an IPC answer read in this
  // call a moment ago at most, else read afresh. None when the IPC gives no place for it; then
  // placeProblem() says why.
  std::optional<Rect> placeNow(const Toplevel& toplevel);
  const std::string& placeProblem() const { return placeProblem_; }

 private:
  std::unique_ptr<WaylandSession> session_;
  Environment env_;
  double callTimeout_;
  std::string displayName_;
  std::unique_ptr<CompositorIpc> ipc_;
  std::string ipcMissing_;
  // Looks for the IPC of the compositor the session is connected to.
  void findIpc();
  std::uint64_t generation_ = 1;
  std::set<std::uint32_t> unreleasedButtons_;
  // The IPC's last answer, and when and at which toplevel change it was read.
  std::vector<IpcView> views_;
  // Without an IPC: the pid each app id was found to run as, per window-list change.
  std::map<std::string, std::optional<Pid>> guessedPids_;
  std::uint64_t guessesChanges_ = 0;
  std::optional<Pid> guessedPid(const std::string& appId);
  std::optional<double> viewsRead_;
  std::uint64_t viewsChanges_ = 0;
  bool viewsThisCall_ = false;  // views_ was read since the call began
  std::string placeProblem_;
  // Asks the IPC for its views; false, keeping the last answer, when it gave none.
  bool readViews();
};

}  // namespace corvane::wayland
