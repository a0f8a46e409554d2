#pragma once
// One thin adapter per platform group over the simulated desktop's world (SimWorld.hpp). Each
// reaches the world only through SimEntrance, so every call first lets whatever has fallen due
// happen; each translates its group's calls into the world's rules and writes its group's
// journal lines. They are declared together because each is a handful of lines; each has its
// own .cpp.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/sim/SimOptions.hpp"
#include "platform/sim/SimWorld.hpp"

namespace corvane::sim {

class SimClock final : public Clock {
 public:
  SimClock(SimEntrance world, SimTime& time) : world_(world), time_(time) {}
  double uptime() override;
  void sleep(Seconds duration) override;
  // From any thread: these touch only the clock's flag, never the world.
  void interrupt() override { time_.interrupt(); }
  void resume() override { time_.resume(); }
  bool interrupted() const override { return time_.interrupted(); }
  bool virtualTime() const override { return time_.isVirtual(); }

 private:
  SimEntrance world_;
  SimTime& time_;
};

// Elements for apps, windows and window parts; reads, writes and actions. Unreadable and
// undecodable attributes are applied here, where attributes are read.
class SimAccessibility final : public Accessibility {
 public:
  explicit SimAccessibility(SimEntrance world) : world_(world) {}
  bool isTrusted() override;
  void promptForTrust() override;
  Element applicationElement(Pid pid) override;
  void setMessagingTimeout(const Element& element, double seconds) override;
  std::optional<AXValue> attribute(const Element& element, std::string_view name) override;
  bool setAttribute(const Element& element, std::string_view name, const AXValue& value) override;
  bool performAction(const Element& element, std::string_view action) override;

 private:
  SimEntrance world_;
};

class SimWindowServer final : public WindowServer {
 public:
  explicit SimWindowServer(SimEntrance world) : world_(world) {}
  std::vector<WindowInfo> windowList() override;
  std::optional<RunningApp> runningApp(Pid pid) override;
  std::vector<Screen> screens() override;
  // Unminimised windows in the stacking order: a window above another covers it where their
  // frames meet.
  std::optional<std::vector<WindowAtPoint>> windowsAt(Point point) override;

 private:
  SimEntrance world_;
};

// The element of a window, as its app's AXWindows lists it.
Element windowElement(Pid pid, WindowSerial serial);

// The window an element stands for; none for apps, window parts and other backends' elements.
std::optional<WindowSerial> windowSerialOf(const Element& element);

// Events go to a process, as on the Mac, so a window that loses the focus still gets what is
// posted to its app; one that closes or is minimised does not, and is reported lost.
class SimEvents final : public Events {
 public:
  explicit SimEvents(SimEntrance world) : world_(world) {}
  bool postToPid(Pid pid, const Event& event) override;
  bool postToSystem(const Event& event) override;
  void warpCursor(Point point) override;
  void watchTarget(Pid pid, const Element& window) override;
  TargetLoss targetLoss() override;

 private:
  bool post(std::optional<Pid> pid, const Event& event);
  static void journal(SimWorld& world, std::optional<Pid> pid, const Event& event);
  SimEntrance world_;
  std::optional<WindowSerial> watched_;
};

// A real PNG drawn from the world, or the failure the capture script says.
class SimCapture final : public Capture {
 public:
  explicit SimCapture(SimEntrance world) : world_(world) {}
  bool screenCaptureGranted() override;
  void requestScreenCapture() override;
  std::string temporaryDirectory() override;
  CaptureResult captureRect(const Rect& rect, const std::string& path,
                            const CaptureLimits& limits) override;

 private:
  SimEntrance world_;
};

class SimProcessIdentity final : public ProcessIdentity {
 public:
  SimProcessIdentity(SimEntrance world, std::string argv0)
      : world_(world), argv0_(std::move(argv0)) {}
  Pid ownPid() override;
  std::optional<Pid> responsiblePid(Pid pid) override;
  std::optional<std::string> pidPath(Pid pid) override;
  std::string executablePath() override;
  std::optional<std::string> mainBundleId() override;
  bool canDisclaim() override;
  SpawnResult spawnDisclaimed(const std::string& path, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment) override;

 private:
  SimEntrance world_;
  std::string argv0_;
};

class SimDesktopServices final : public Desktop {
 public:
  explicit SimDesktopServices(SimEntrance world) : world_(world) {}
  bool setPasteboardText(const std::string& text) override;
  bool openURL(const std::string& url) override;

 private:
  SimEntrance world_;
};

}  // namespace corvane::sim
