#pragma once
// The platform of an X11 desktop: one connection shared by every group. The process services
// are the operating system's own (platform/linux/).

#include <memory>

#include "platform/LinuxProcessIdentity.hpp"
#include "platform/Platform.hpp"
#include "os/SystemClock.hpp"
#include "platform/x11/X11Accessibility.hpp"
#include "platform/x11/X11Capture.hpp"
#include "platform/x11/X11Clients.hpp"
#include "platform/x11/X11Events.hpp"
#include "platform/x11/X11WindowServer.hpp"

namespace corvane::x11 {

class X11Platform final : public Platform, LinuxProcessIdentity, Desktop {
 public:
  explicit X11Platform(std::unique_ptr<X11Connection> connection);

  Clock& clock() override { return clock_; }
  Accessibility& accessibility() override { return accessibility_; }
  WindowServer& windowServer() override { return windowServer_; }
  Events& events() override { return events_; }
  Capture& capture() override { return capture_; }
  ProcessIdentity& processIdentity() override { return *this; }
  Desktop& desktop() override { return *this; }
  std::string description() const override;
  std::optional<std::string> missingDesktop() const override;
  std::uint64_t desktopGeneration() const override { return connection_->generation(); }
  std::optional<DesktopFacts> desktopFacts() override;

 private:
  bool setPasteboardText(const std::string&) override { return false; }
  bool openURL(const std::string&) override { return false; }

  std::unique_ptr<X11Connection> connection_;
  SystemClock clock_;
  mutable X11Clients clients_;  // forgotten by missingDesktop() after a reconnect
  X11Accessibility accessibility_;
  X11WindowServer windowServer_;
  // Mutable for missingDesktop(), which connects again after a loss and then lets go of what
  // the old connection held.
  mutable X11Events events_;
  X11Capture capture_;
  bool ewmh_;
};

}  // namespace corvane::x11
