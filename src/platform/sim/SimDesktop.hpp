#pragma once
// The simulated desktop: a deterministic model of a Mac desktop behind the platform interface,
// good enough to show every behaviour of the engine. docs/simulated-desktop.md describes the
// model and the scenario format.
//
// Time is virtual unless the scenario asks for the real clock: sleep() moves the clock at
// once, and a call on a hung app costs its messaging time-out the same way. Scripted changes
// (the timeline) and delayed focus answers happen as the clock passes them or as events are
// posted. Everything the program does to the desktop is written to the journal.
//
// Not thread-safe on its own: the program calls it under the server lock (Platform.hpp).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/SystemClock.hpp"
#include "platform/sim/SimJournal.hpp"
#include "platform/sim/SimScenario.hpp"

namespace corvane::sim {

struct SimOptions {
  std::optional<std::string> journalPath{};  // append journal lines to this file
  bool keepJournal = false;                // and keep them in memory (tests)
  std::string argv0 = "corvane-mcp";       // fallback for the executable path
  // This process is the copy the simulated desktop spawned with responsibility disclaimed, so
  // it is responsible for itself whatever the scenario says.
  bool disclaimedCopy = false;
};

// The environment variable the simulated disclaimed spawn adds to the copy's environment.
inline constexpr const char* SIM_DISCLAIMED_VARIABLE = "CORVANE_MCP_SIM_DISCLAIMED";

class SimDesktop final : public Platform,
                         Clock,
                         Accessibility,
                         WindowServer,
                         Events,
                         Capture,
                         ProcessIdentity,
                         Desktop {
 public:
  // Throws ScenarioError for a scenario that cannot run, std::system_error when the journal
  // cannot be opened.
  explicit SimDesktop(Scenario scenario, SimOptions options = {});
  ~SimDesktop() override;

  Clock& clock() override { return *this; }
  Accessibility& accessibility() override { return *this; }
  WindowServer& windowServer() override { return *this; }
  Events& events() override { return *this; }
  Capture& capture() override { return *this; }
  ProcessIdentity& processIdentity() override { return *this; }
  Desktop& desktop() override { return *this; }
  std::string description() const override;
  std::optional<std::string> missingDesktop() const override { return std::nullopt; }

  // ---- Looking in, for tests (none of this is journaled) ----
  const std::vector<JSON>& journal() const { return journal_.lines(); }  // with keepJournal
  Point cursor() const { return cursor_; }
  std::optional<Pid> frontmostPid() const { return front_; }
  // A window named by its id or title: its mouse mode, document, frame; none when it is gone.
  std::optional<bool> mouseMode(Pid pid, std::string_view window) const;
  std::optional<std::string> document(Pid pid, std::string_view window) const;
  std::optional<Rect> frame(Pid pid, std::string_view window) const;
  std::optional<std::string> pasteboard() const { return pasteboard_; }
  std::int64_t postedEvents() const { return posted_; }
  bool accessibilityGranted() const { return grants_.accessibility; }
  bool screenRecordingGranted() const { return grants_.screenRecording; }

  // Makes a scripted change now, as the timeline would.
  void apply(const TimelineAction& action);

 private:
  struct WindowState {
    std::uint64_t serial = 0;
    Pid pid = 0;
    WindowSpec spec{};
    bool mirror = false;
    bool mouseMode = false;
  };
  struct AppState {
    AppSpec spec{};                          // its `windows` stay empty: they live in windows_
    std::vector<std::uint64_t> windows{};    // the app's own order, front to back
    std::optional<std::uint64_t> main{};
    // Focus requests a delayed app has not answered yet.
    std::optional<std::int64_t> answerAt{};  // nanoseconds
    bool pendingActivate = false;
    std::vector<std::uint64_t> pendingRaise{};
    std::optional<std::uint64_t> pendingMain{};
    // The activation chord as this app sees it.
    std::uint64_t heldFlags = 0;
    std::optional<std::uint64_t> chordWindow{};  // the key mirror window when the chord was down
    bool chordSpoiled = false;  // another key or modifier joined in since all were last up
  };
  class SimElement;
  enum class ElementKind { application, window, child };
  enum class FocusRequest { activate, raise, makeMain };

  // ---- Clock (SimDesktop.cpp) ----
  double uptime() override;
  void sleep(double seconds) override;
  void interrupt() override { realClock_.interrupt(); }
  void resume() override { realClock_.resume(); }
  bool interrupted() const override { return realClock_.interrupted(); }
  std::int64_t now() const;           // nanoseconds since start
  double seconds() const;             // the same, for the journal
  void settle();                      // runs whatever is due by now
  void advanceBy(std::int64_t ns);    // virtual time passes; real time is slept
  std::optional<std::int64_t> nextDue() const;
  void runDue(std::int64_t t);

  // ---- Model (SimDesktop.cpp) ----
  void addApp(const AppSpec& spec, bool atLaunch);
  std::uint64_t addWindow(AppState& app, const WindowSpec& spec, bool inFront);
  AppState* app(Pid pid);
  const AppState* app(Pid pid) const;
  WindowState* window(std::uint64_t serial);
  const WindowState* window(std::uint64_t serial) const;
  std::optional<std::uint64_t> findWindow(Pid pid, std::string_view ref) const;
  void activate(Pid pid);
  void raise(std::uint64_t serial);
  void makeMain(std::uint64_t serial);
  void pickMain(AppState& app);
  void closeWindow(std::uint64_t serial);
  void quit(Pid pid);
  void request(AppState& app, FocusRequest what, std::uint64_t serial);
  std::optional<std::uint64_t> keyWindow() const;
  void keyMayHaveChanged();
  bool toolbarShown(const WindowState& w) const;
  std::vector<std::uint64_t> stackingOrder() const;  // front to back, higher layers first
  void runTimeline(size_t index);
  void journalAction(const TimelineAction& action, bool done);

  // ---- Accessibility (SimAccessibility.cpp) ----
  bool isTrusted() override;
  void promptForTrust() override;
  Element applicationElement(Pid pid) override;
  void setMessagingTimeout(const Element& element, double seconds) override;
  std::optional<AXValue> attribute(const Element& element, std::string_view name) override;
  bool setAttribute(const Element& element, std::string_view name, const AXValue& value) override;
  bool performAction(const Element& element, std::string_view action) override;
  Element makeElement(ElementKind kind, Pid pid, std::uint64_t window, size_t child,
                      double timeout) const;
  // False when the call cannot reach the element's app (untrusted, gone, or hung: then the
  // messaging time-out has been spent).
  bool reach(const SimElement& e, std::string_view call, std::string_view name);
  std::optional<AXValue> readApp(const SimElement& e, AppState& a, std::string_view name) const;
  std::optional<AXValue> readWindow(const SimElement& e, const WindowState& w,
                                    std::string_view name) const;
  std::optional<AXValue> readChild(const WindowState& w, size_t child, std::string_view name) const;
  std::optional<std::string> describeTarget(const SimElement& e, JSON::Object& out) const;

  // ---- Window server (SimDesktop.cpp) ----
  std::vector<WindowInfo> windowList() override;
  std::optional<RunningApp> runningApp(Pid pid) override;
  std::vector<Screen> screens() override;

  // ---- Events (SimInput.cpp) ----
  bool postToPid(Pid pid, const Event& event) override;
  bool postToSystem(const Event& event) override;
  void warpCursor(Point point) override;
  bool post(std::optional<Pid> pid, const Event& event);
  bool refused(const Event& event) const;
  void deliverKeyboard(AppState& app, const Event& event);
  void trackChord(AppState& app, const Event& event);
  void typeInto(AppState& app, const Event& event);
  void afterEventPosted();

  // ---- Capture (SimCapture.cpp) ----
  bool screenCaptureGranted() override;
  void requestScreenCapture() override;
  std::string temporaryDirectory() override;
  int captureRect(const Rect& rect, const std::string& path) override;
  std::string render(const Rect& area, std::uint32_t width, std::uint32_t height, double scale) const;

  // ---- Process identity and desktop services (SimProcess.cpp) ----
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

  Scenario scenario_;  // what does not change: screens, chord, responsible, options of the run
  SimOptions options_;
  SimJournal journal_;
  mutable SystemClock realClock_;  // reading the time changes nothing
  double realStart_ = 0;
  std::int64_t virtualNow_ = 0;

  std::map<Pid, AppState> apps_;
  std::map<std::uint64_t, WindowState> windows_;
  std::vector<std::uint64_t> zOrder_{};  // front to back
  std::uint64_t nextSerial_ = 1;
  std::optional<Pid> front_{};
  std::optional<std::uint64_t> key_{};   // the key window as last seen
  Point cursor_{};
  Grants grants_{};
  CaptureScript captureScript_{};
  std::uint64_t chordFlags_ = 0;
  std::vector<bool> fired_{};            // per timeline action
  std::int64_t posted_ = 0;
  std::optional<std::string> pasteboard_{};
};

}  // namespace corvane::sim
