#include "platform/wayland/WaylandDesktop.hpp"

#include <algorithm>
#include <chrono>

#include <wayland-client-core.h>

#include "os/linux/ProcFs.hpp"
#include "platform/wayland/IpcSocketSearch.hpp"
#include "platform/wayland/WaylandProbe.hpp"
#include "platform/wayland/WaylandWindowMatch.hpp"
#include "text/Unicode.hpp"

namespace corvane::wayland {
namespace {

// How long the IPC's rectangles are believed without a window change: long enough for the
// handful of reads one tool call makes, short enough to follow a window the user moves.
constexpr double VIEWS_FRESH_SECONDS = 0.1;
// How long the last answer stands in for an IPC that failed.
constexpr double VIEWS_KEPT_SECONDS = 15;

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string variable(const Environment& env, const char* name) {
  const auto it = env.find(name);
  return it == env.end() ? std::string() : std::string(text::trimWhitespaceAndNewlines(it->second));
}

std::unique_ptr<WaylandSession> connectSession(const Environment& env, double callTimeout,
                                               std::string& reason) {
  const std::string name = variable(env, "WAYLAND_DISPLAY");
  if (name.empty()) {
    reason = "WAYLAND_DISPLAY is not set";
    return nullptr;
  }
  auto connection =
      WaylandConnection::open(name, variable(env, "XDG_RUNTIME_DIR"), callTimeout, reason);
  if (!connection) return nullptr;
  const std::vector<std::string> missing = missingGlobals(connection->globals());
  if (!missing.empty()) {
    reason = missingProtocolsReason(missing, env);
    return nullptr;
  }
  return WaylandSession::open(std::move(connection), reason);
}

WaylandDesktop::WaylandDesktop(std::unique_ptr<WaylandSession> session, Environment env,
                               double callTimeout)
    : session_(std::move(session)),
      env_(std::move(env)),
      callTimeout_(callTimeout),
      displayName_(variable(env_, "WAYLAND_DISPLAY")) {
  findIpc();
}

void WaylandDesktop::findIpc() {
  std::optional<Pid> compositor;
  if (session_) compositor = peerPid(wl_display_get_fd(session_->connection().display()));
  IpcFound found = compositorIpcFor(env_, compositor, callTimeout_);
  ipc_ = std::move(found.ipc);
  ipcMissing_ = std::move(found.missing);
}

bool WaylandDesktop::ensureAlive() {
  if (session_ && session_->connection().roundTrip()) return true;
  if (session_ && session_->connection().recover()) {
    // A compositor that stopped for a while kept what our devices held: they let go first.
    // Then the session starts over, as after a loss, so that windows are looked up anew.
    session_->keyboard().releaseAll();
    session_->pointer().releaseAll();
    session_->connection().roundTrip();
  } else if (session_) {
    // Lost with buttons down: a compositor that still runs keeps them down (sway its grab).
    const auto& held = session_->pointer().held();
    unreleasedButtons_.insert(held.begin(), held.end());
  }
  session_.reset();
  std::string reason;
  session_ = connectSession(env_, callTimeout_, reason);
  if (!session_) return false;
  ++generation_;
  // A compositor started again has a pid, and so a socket, of its own.
  findIpc();
  viewsRead_.reset();
  return true;
}

bool WaylandDesktop::readViews() {
  const double now = steadySeconds();
  if (auto views = ipc_->views()) {
    views_ = std::move(*views);
    viewsRead_ = now;
    viewsChanges_ = session_->toplevels().changes();
    viewsThisCall_ = true;
    return true;
  }
  // Silent for the whole bound: the compositor has stopped, as surely as if the Wayland
  // connection had timed out; the call in progress ends as on a lost desktop.
  if (steadySeconds() - now >= callTimeout_ * 0.9) session_->connection().abandon();
  // The last answer stands a while longer for the list's pids; then they are unknown.
  if (!viewsRead_ || now - *viewsRead_ > VIEWS_KEPT_SECONDS) views_.clear();
  return false;
}

std::vector<DesktopWindow> WaylandDesktop::windows() {
  std::vector<DesktopWindow> list;
  if (!session_ || !session_->connection().pump()) return list;
  WaylandToplevels& toplevels = session_->toplevels();
  const auto open = toplevels.open();
  if (ipc_ && (!viewsRead_ || viewsChanges_ != toplevels.changes() ||
               steadySeconds() - *viewsRead_ > VIEWS_FRESH_SECONDS)) {
    readViews();
  }
  std::vector<ToplevelState> states;
  for (const auto& t : open) states.push_back(t->state);
  const auto match = matchToViews(states, views_);
  for (std::size_t i = 0; i < open.size(); ++i) {
    DesktopWindow w{open[i], std::nullopt, std::nullopt};
    if (match[i]) {
      w.pid = views_[*match[i]].pid;
      if (views_[*match[i]].placed) w.frame = views_[*match[i]].rect;
    } else if (!ipc_) {
      w.pid = guessedPid(open[i]->state.appId);
    }
    list.push_back(std::move(w));
  }
  // Front to back as far as the compositor tells: the focused window, then the newest.
  std::reverse(list.begin(), list.end());
  std::stable_partition(list.begin(), list.end(),
                        [](const DesktopWindow& w) { return w.toplevel->state.activated; });
  return list;
}

std::optional<Pid> WaylandDesktop::guessedPid(const std::string& appId) {
  const std::uint64_t changes = session_->toplevels().changes();
  if (changes != guessesChanges_) {
    guessedPids_.clear();
    guessesChanges_ = changes;
  }
  if (const auto it = guessedPids_.find(appId); it != guessedPids_.end()) return it->second;
  // The app id names the app ("foot", "org.gnome.Nautilus"); its process is usually named like
  // it or like its last part. Only an answer that names one process is believed.
  std::vector<Pid> found = os::ownProcessesNamed(appId);
  if (found.empty() && appId.find('.') != std::string::npos) {
    found = os::ownProcessesNamed(appId.substr(appId.rfind('.') + 1));
  }
  std::optional<Pid> pid;
  if (found.size() == 1) pid = found.front();
  guessedPids_[appId] = pid;
  return pid;
}

std::optional<Rect> WaylandDesktop::placeNow(const Toplevel& toplevel) {
  placeProblem_.clear();
  if (!ipc_ || !session_ || !session_->connection().pump()) return std::nullopt;
  // The pointer and capture act on where the window is, not where it was: an answer from before
  // this call, or one the windows have changed since, is read again, and a failed read is not
  // made up for by an older answer.
  const bool fresh = viewsThisCall_ && viewsRead_ &&
                     viewsChanges_ == session_->toplevels().changes() &&
                     steadySeconds() - *viewsRead_ <= VIEWS_FRESH_SECONDS;
  if (!fresh && !readViews()) {
    placeProblem_ = "Where the window lies now is unknown: " + ipc_->name() + "'s IPC at " +
                    ipc_->socketPath() +
                    " gave no answer this time, and an older one is not used for the pointer or "
                    "a capture. Call again once it answers.";
    return std::nullopt;
  }
  const std::optional<DesktopWindow> w = window(toplevel);
  if (w && w->frame) return w->frame;
  if (w) {
    placeProblem_ = "Where the window lies now is unknown: " + ipc_->name() +
                    "'s IPC gives no rectangle for it (it may be opening or closing). Call again.";
  }
  return std::nullopt;
}

std::optional<DesktopWindow> WaylandDesktop::window(const Toplevel& toplevel) {
  for (DesktopWindow& w : windows()) {
    if (w.toplevel.get() == &toplevel) return std::move(w);
  }
  return std::nullopt;
}

}  // namespace corvane::wayland
