#pragma once
// Everything that touches the operating system, in small groups. One instance per process,
// chosen at start-up (PlatformFactory.hpp) and kept until the process ends.
//
// Threading: the program calls the platform from the request thread, and from the shutdown
// thread only while it holds the server lock; backends need no locking of their own for that.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Accessibility.hpp"
#include "platform/Capture.hpp"
#include "os/Clock.hpp"
#include "platform/Desktop.hpp"
#include "platform/DesktopFacts.hpp"
#include "platform/Events.hpp"
#include "platform/ProcessIdentity.hpp"
#include "platform/WindowServer.hpp"

namespace corvane {

class Platform {
 public:
  virtual ~Platform() = default;

  virtual Clock& clock() = 0;
  virtual Accessibility& accessibility() = 0;
  virtual WindowServer& windowServer() = 0;
  virtual Events& events() = 0;
  virtual Capture& capture() = 0;
  virtual ProcessIdentity& processIdentity() = 0;
  virtual Desktop& desktop() = 0;

  // One line for the start-up log: which desktop this is ("simulated desktop (...)").
  virtual std::string description() const = 0;
  // When there is no desktop to work with: the sentence every tool that needs one reports,
  // saying what is missing and how to choose a backend. No value when a desktop is there.
  virtual std::optional<std::string> missingDesktop() const = 0;
  // Counts the connections made to the desktop: it grows when a lost desktop was reached again,
  // after which windows found before must be looked up anew.
  virtual std::uint64_t desktopGeneration() const { return 0; }
  // What the desktop says about itself where there is no system grant to describe instead (X11,
  // and no desktop at all off the Mac). None on the Mac and the simulated desktop, whose grants
  // are the Mac's.
  virtual std::optional<DesktopFacts> desktopFacts() { return std::nullopt; }
  // Where the desktop does not tell where its windows are (a Wayland compositor without an IPC
  // this build speaks): the sentence the tools that need a window's place report instead of a
  // failed read. None where windows have places.
  virtual std::optional<std::string> windowPlacesUnknown() const { return std::nullopt; }
};

}  // namespace corvane
