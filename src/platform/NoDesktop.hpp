#pragma once
// The platform when no desktop backend is usable. The server still speaks MCP, the clock and
// this process's own identity are real, and every desktop query comes back empty; tools that
// need a desktop report missingDesktop() instead of acting.

#include <string>
#include <string_view>

#include "platform/Platform.hpp"
#include "os/SystemClock.hpp"

namespace corvane {

// The sentence tools report when there is no desktop: `why` is what is missing ("this build has
// no backend for a real desktop"), followed by how to choose a backend.
std::string noDesktopSentence(std::string_view why);

class NoDesktop final : public Platform, Accessibility, WindowServer, Events, Capture,
                        ProcessIdentity, Desktop {
 public:
  NoDesktop(std::string why, std::string argv0);

  Clock& clock() override { return clock_; }
  Accessibility& accessibility() override { return *this; }
  WindowServer& windowServer() override { return *this; }
  Events& events() override { return *this; }
  Capture& capture() override { return *this; }
  ProcessIdentity& processIdentity() override { return *this; }
  Desktop& desktop() override { return *this; }
  std::string description() const override;
  std::optional<std::string> missingDesktop() const override;
  // Off the Mac there is no grant to speak of: the report says which backend is missing.
  std::optional<DesktopFacts> desktopFacts() override;

 private:
  bool isTrusted() override { return false; }
  void promptForTrust() override {}
  Element applicationElement(Pid) override { return {}; }
  void setMessagingTimeout(const Element&, double) override {}
  std::optional<AXValue> attribute(const Element&, std::string_view) override { return {}; }
  bool setAttribute(const Element&, std::string_view, const AXValue&) override { return false; }
  bool performAction(const Element&, std::string_view) override { return false; }

  std::vector<WindowInfo> windowList() override { return {}; }
  std::optional<RunningApp> runningApp(Pid) override { return {}; }
  std::vector<Screen> screens() override { return {}; }

  bool postToPid(Pid, const Event&) override { return false; }
  bool postToSystem(const Event&) override { return false; }
  void warpCursor(Point) override {}

  bool screenCaptureGranted() override { return false; }
  void requestScreenCapture() override {}
  std::string temporaryDirectory() override;
  CaptureResult captureRect(const Rect&, const std::string&, const CaptureLimits&) override;

  Pid ownPid() override;
  std::optional<Pid> responsiblePid(Pid) override { return {}; }
  std::optional<std::string> pidPath(Pid pid) override;
  std::string executablePath() override;
  std::optional<std::string> mainBundleId() override { return {}; }
  bool canDisclaim() override { return false; }
  SpawnResult spawnDisclaimed(const std::string&, const std::vector<std::string>&,
                              const std::vector<std::string>&) override;

  bool setPasteboardText(const std::string&) override { return false; }
  bool openURL(const std::string&) override { return false; }

  SystemClock clock_;
  std::string why_;
  std::string argv0_;
};

}  // namespace corvane
