#pragma once
// The platform of a wlroots Wayland desktop: one session with the compositor shared by every
// group, made anew when a lost compositor answers again. The process services are Linux's own.

#include <memory>

#include "os/SystemClock.hpp"
#include "platform/LinuxProcessIdentity.hpp"
#include "platform/Platform.hpp"
#include "platform/wayland/WaylandAccessibility.hpp"
#include "platform/wayland/WaylandCapture.hpp"
#include "platform/wayland/WaylandDesktop.hpp"
#include "platform/wayland/WaylandEvents.hpp"
#include "platform/wayland/WaylandWindowServer.hpp"

namespace corvane::wayland {

class WaylandPlatform final : public Platform, LinuxProcessIdentity, Desktop {
 public:
  WaylandPlatform(std::unique_ptr<WaylandSession> session, Environment env, double callTimeout);

  Clock& clock() override { return clock_; }
  Accessibility& accessibility() override { return accessibility_; }
  WindowServer& windowServer() override { return windowServer_; }
  Events& events() override { return events_; }
  Capture& capture() override { return capture_; }
  ProcessIdentity& processIdentity() override { return *this; }
  Desktop& desktop() override { return *this; }
  std::string description() const override;
  std::optional<std::string> missingDesktop() const override;
  std::uint64_t desktopGeneration() const override { return desktop_.generation(); }
  std::optional<DesktopFacts> desktopFacts() override;
  std::optional<std::string> windowPlacesUnknown() const override;

 private:
  bool setPasteboardText(const std::string&) override { return false; }
  bool openURL(const std::string&) override { return false; }

  // Mutable for missingDesktop(), which connects again after a loss.
  mutable WaylandDesktop desktop_;
  SystemClock clock_;
  WaylandAccessibility accessibility_;
  WaylandWindowServer windowServer_;
  mutable WaylandEvents events_;
  WaylandCapture capture_;
};

}  // namespace corvane::wayland
