#pragma once
// The window engine: which windows exist and under which ids, which one the AI app chose, how
// it is focused and how keys reach it. One per process (Engine::shared()); tests build their own
// on a simulated desktop.
//
// Threading: every operation runs on the request thread with the server lock held (the shutdown
// path takes the same lock), so the engine keeps no lock of its own. Every pause goes through the
// platform's clock.
//
// Failures meant for the AI app are ToolError; reads from other apps that fail are never errors
// here, they give empty texts, no windows or "not confirmed".

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/WindowEntry.hpp"
#include "json/Json.hpp"
#include "keys/Config.hpp"
#include "keys/KeyTables.hpp"
#include "platform/Platform.hpp"

namespace corvane {

// What pressModifiers hands back to releaseModifiers.
struct HeldModifiers {
  std::uint64_t flags = 0;
  std::vector<Modifier> pressed;  // in press order
};

class Engine {
 public:
  using LogSink = std::function<void(std::string_view)>;

  // `log` receives every log line of the engine and of the tools that use it.
  Engine(Platform& platform, Settings settings, LogSink log);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The process's engine, built on first use on processPlatform() and Config's settings.
  static Engine& shared();

  Platform& platform() { return platform_; }
  const Settings& settings() const { return settings_; }
  void log(std::string_view line) const { log_(line); }
  // True once the shutdown has begun: pauses no longer wait, and a running call should stop
  // between two events and let go of what it pressed.
  bool shuttingDown() const { return platform_.clock().interrupted(); }

  // ---- The gate (Trust.cpp) ----
  // Throws the platform's missing-desktop sentence when there is no desktop to work with.
  void requireDesktop();
  // Returns when this process may use the accessibility interface; throws ToolError otherwise.
  // The desktop check comes first.
  void requireTrust(bool prompt);

  // ---- The window table (WindowTable.cpp) ----
  // Owners of layer-0 windows, each once, in window-list order.
  std::vector<Pid> windowOwnerPids();
  // The windows of regular apps whose name or bundle id contains `appFilter` (blank: all), in
  // listing order, with their ids. Only a full listing drops windows no longer seen.
  std::vector<ListedWindow> scan(std::string_view appFilter);
  // The seven-member object list_windows shows for a window, with its title read now.
  JSON describe(const std::string& id, const WindowRef& entry);
  WindowRef entry(std::string_view id) const;
  // The first window of `app` whose title contains `titleContains` (any window when empty).
  ListedWindow find(std::string_view app, std::string_view titleContains);
  // The app is running and its window still answers.
  bool alive(const WindowEntry& entry);
  // The window's frame, read now; throws ToolError when it cannot be read or decoded.
  Rect windowFrame(const WindowEntry& entry);
  // A boolean attribute; false when it cannot be read or is not a boolean.
  bool axBool(const Element& element, std::string_view attribute);

  // ---- Selection (Selection.cpp) ----
  void select(const WindowRef& entry);
  // The window every input tool sends to: the gate, the default app's window when nothing is
  // selected, the check that it still exists, and focusing.
  WindowRef target();
  const WindowRef& selected() const { return selected_; }
  void clearSelection() { selected_.reset(); }
  // The number of the next id to issue; ids w1 up to w(nextId-1) have been issued.
  std::int64_t nextId() const { return nextId_; }

  // ---- Focus (Focus.cpp) ----
  // The time-out focusing waits for, in seconds: the setting, or none when it is not finite.
  double focusTimeout() const;
  void requestFocus(const Element& app, const Element& window);
  // Brings the window forward and waits for its app to confirm; true when it did.
  bool focus(const WindowEntry& entry);
  // The warning a tool appends when the last focusing was not confirmed; empty otherwise.
  std::string focusNote(const WindowEntry& entry) const;
  // Before input goes to the system-wide stream: the app must be frontmost (it is focused once
  // when not), then the pointer is put on the window's centre. `what` names the input in the
  // refusal.
  void prepareGlobal(const WindowEntry& entry, std::string_view what);

  // ---- Keyboard events (KeyEvents.cpp) ----
  HeldModifiers pressModifiers(Pid pid, const std::vector<std::string>& names);
  void releaseModifiers(Pid pid, HeldModifiers held);
  // Modifiers down, key down, pause, key up, modifiers up, pause.
  void keyStroke(Pid pid, std::uint16_t keycode, const std::vector<std::string>& modifiers,
                 double pause);
  // Modifiers down, one key-down, the hold, one key-up, modifiers up. No repeated key-downs:
  // auto-repeat is the receiving system's business, and synthetic events get none.
  void holdKeyDown(Pid pid, std::uint16_t keycode, const std::vector<std::string>& modifiers,
                   double seconds);
  // One character; true when it had no key and went as Unicode text. No delay: the key delay.
  bool typeChar(Pid pid, std::string_view character, std::optional<double> delay = std::nullopt);
  void tapModifiers(Pid pid, const std::vector<std::string>& names, double hold);
  void releaseAllModifiers(Pid pid);

  // ---- The activation chord and mouse mode (MouseMode.cpp) ----
  bool chordApplies(const WindowEntry& entry);
  std::optional<bool> mouseModeState(const WindowEntry& entry, double settle);
  std::optional<bool> setMouseMode(const WindowEntry& entry, bool on, int attempts);
  void chordEnter(const WindowRef& entry);
  void chordLeave();
  const WindowRef& chorded() const { return chorded_; }

  // The last absolute pointer position sent.
  const std::optional<Point>& lastMouse() const { return lastMouse_; }
  void setLastMouse(std::optional<Point> point) { lastMouse_ = point; }

 private:
  void pause(double seconds);
  // Creates the app's element with the engine's one-second messaging time-out.
  Element appElement(Pid pid);
  void post(Pid pid, const Event& event);

  Platform& platform_;
  Settings settings_;
  LogSink log_;

  std::map<std::string, WindowRef, std::less<>> windows_;
  WindowRef selected_;
  std::int64_t nextId_ = 1;
  bool prompted_ = false;
  WindowRef chorded_;
  std::optional<Point> lastMouse_;
};

}  // namespace corvane
