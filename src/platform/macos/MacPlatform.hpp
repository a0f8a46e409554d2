#pragma once
// The platform of a Mac: Accessibility, Quartz events and the window list, the screencapture
// command, responsibility lookups and the disclaimed spawn, the pasteboard and the workspace.

#include "platform/Platform.hpp"
#include "os/SystemClock.hpp"
#include "platform/macos/MacAccessibility.hpp"
#include "platform/macos/MacCapture.hpp"
#include "platform/macos/MacEvents.hpp"
#include "platform/macos/MacWindowServer.hpp"

namespace corvane::macos {

class MacPlatform final : public Platform, ProcessIdentity, Desktop {
 public:
  Clock& clock() override { return clock_; }
  Accessibility& accessibility() override { return accessibility_; }
  WindowServer& windowServer() override { return windowServer_; }
  Events& events() override { return events_; }
  Capture& capture() override { return capture_; }
  ProcessIdentity& processIdentity() override { return *this; }
  Desktop& desktop() override { return *this; }
  std::string description() const override;
  std::optional<std::string> missingDesktop() const override { return std::nullopt; }

 private:
  Pid ownPid() override;
  std::optional<Pid> responsiblePid(Pid pid) override;
  std::optional<std::string> pidPath(Pid pid) override;
  std::string executablePath() override;
  std::optional<std::string> mainBundleId() override;
  bool canDisclaim() override;
  SpawnResult spawnDisclaimed(const std::string& path, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment) override;
  bool setPasteboardText(const std::string& text) override;
  bool openURL(const std::string& url) override;
  void becomeRegularApp() override;

  SystemClock clock_;
  MacAccessibility accessibility_;
  MacWindowServer windowServer_;
  MacEvents events_;
  MacCapture capture_;
};

}  // namespace corvane::macos
