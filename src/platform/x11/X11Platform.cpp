#include "platform/x11/X11Platform.hpp"

#include "platform/x11/X11Backend.hpp"
#include "text/Unicode.hpp"

namespace corvane::x11 {

X11Platform::X11Platform(std::unique_ptr<X11Connection> connection)
    : connection_(std::move(connection)),
      clients_(*connection_),
      accessibility_(clients_),
      windowServer_(clients_),
      events_(*connection_, clients_, clock_),
      capture_(*connection_),
      ewmh_(clients_.ewmh()) {}

std::string X11Platform::description() const {
  std::string text = "X11 desktop on DISPLAY=" + connection_->name();
  if (!ewmh_) {
    text += " (no EWMH window manager: windows are the top-level ones with WM_STATE, and focus "
            "cannot be confirmed)";
  }
  if (!connection_->hasXTest) {
    text += " (the X server lacks the XTEST extension, so no input can be sent; start it with "
            "XTEST enabled)";
  }
  return text;
}

std::optional<std::string> X11Platform::missingDesktop() const {
  // Asked before every call that needs the desktop: a server that has gone is noticed here,
  // and one that answers again (it was stopped, or restarted) is connected to again.
  if (connection_->ping()) return std::nullopt;
  if (connection_->reconnect()) {
    clients_.forget();
    events_.reconnected();
    return std::nullopt;
  }
  return "No desktop is available: the connection to the X server at DISPLAY=" +
         connection_->name() +
         " was lost and the X server does not answer; call again once it runs.";
}

std::optional<DesktopFacts> X11Platform::desktopFacts() {
  X11Connection::CallGuard guard(*connection_);
  const X11Connection& x = *connection_;
  // An extension any stock Xorg or Xvfb has unless it was started without it.
  const auto enable = [](const std::string& name) {
    return "Start the X server without -extension " + name + " (Xorg and Xvfb have it by default).";
  };
  DesktopFacts facts{.backend = "X11",
                     .display = x.name(),
                     .windowManager = clients_.managerName(),
                     .extensions = {},
                     .inputReady = "The X server has the XTEST extension: keyboard and mouse input "
                                   "can be sent."};
  facts.extensions = {
      {"XTEST", x.hasXTest, true, "No key or pointer input can be sent.", enable("XTEST")},
      {"MIT-SHM", x.hasShm, false,
       "Captures are copied through the connection, which is slower for large windows.",
       "Run this server on the X server's own machine (shared memory works only there), and "
       "start the X server without -extension MIT-SHM."},
      {"X-Resource", x.hasXRes, false,
       "A window's process is taken from _NET_WM_PID, which its client may set to anything.",
       enable("X-Resource")},
      {"RANDR", x.hasRandr, false, "Every monitor is taken as one screen.", enable("RANDR")},
  };
  return facts;
}

Connection connect(const Environment& env) { return connect(env, X_CALL_TIMEOUT); }

Connection connect(const Environment& env, double callTimeout) {
  const auto it = env.find("DISPLAY");
  const std::string display =
      it == env.end() ? std::string() : std::string(text::trimWhitespaceAndNewlines(it->second));
  if (display.empty()) {
    const bool wayland = env.find("WAYLAND_DISPLAY") != env.end();
    return {nullptr, wayland ? "DISPLAY is not set (this session is Wayland without XWayland)"
                             : "DISPLAY is not set"};
  }
  std::string reason;
  auto connection = X11Connection::open(display, reason, callTimeout);
  if (!connection) return {nullptr, reason};
  return {std::make_unique<X11Platform>(std::move(connection)), {}};
}

}  // namespace corvane::x11
