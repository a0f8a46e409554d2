#pragma once
// The window engine: which windows exist and under which ids, which one the AI app chose, how
// it is focused and how keys reach it. main builds the process's one over its platform; tests
// build their own on a simulated desktop.
//
// A small front over parts with one concern each: the window table (WindowTable.hpp), focusing
// (Focus.hpp), the key sender (KeySender.hpp), the trust gate (TrustGate.hpp), the mouse mode
// (MouseMode.hpp) and pointer events (Pointer.hpp), all over one EngineContext. The engine
// itself keeps the selection, which ties them together (Selection.cpp).
//
// Threading: every operation runs on the request thread with the server lock held (the shutdown
// path takes the same lock), so the engine keeps no lock of its own. Every pause goes through the
// platform's clock.
//
// Failures meant for the AI app are ToolError; reads from other apps that fail are never errors
// here, they give empty texts, no windows or "not confirmed".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineContext.hpp"
#include "engine/Focus.hpp"
#include "engine/KeySender.hpp"
#include "engine/MouseMode.hpp"
#include "engine/Pointer.hpp"
#include "engine/TrustGate.hpp"
#include "engine/WindowCapture.hpp"
#include "engine/WindowEntry.hpp"
#include "engine/WindowTable.hpp"
#include "json/Json.hpp"

namespace corvane {

class Engine {
 public:
  using LogSink = EngineLogSink;

  // `log` receives every log line of the engine and of the tools that use it.
  Engine(Platform& platform, Settings settings, LogSink log);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Platform& platform() { return context_.platform(); }
  const Settings& settings() const { return context_.settings(); }
  void log(std::string_view line) const { context_.log(line); }
  // True once the shutdown has begun: pauses no longer wait, and a running call should stop
  // between two events and let go of what it pressed.
  bool shuttingDown() const { return context_.shuttingDown(); }
  // A pause that ends early on shutdown or once the target window is lost.
  void pause(double seconds) { context_.pause(seconds); }

  // ---- Where input lands (InputGuard.hpp) ----
  // Why input for the target stopped; none while it is still there, shown and focused.
  TargetLoss inputLoss() { return context_.guard().loss(); }
  // The same after making sure everything sent so far reached the desktop.
  TargetLoss confirmInput() { return context_.guard().confirm(); }
  // The shutdown began or the target was lost: a run of events stops before its next one.
  bool inputStopped() const { return context_.inputStopped(); }

  // ---- The gate ----
  void requireDesktop() { trust_.requireDesktop(); }
  void requireTrust(bool prompt) { trust_.requireTrust(prompt); }

  // ---- The window table ----
  std::vector<Pid> windowOwnerPids() { return windows_.windowOwnerPids(); }
  std::vector<ListedWindow> scan(std::string_view appFilter) { return windows_.scan(appFilter); }
  JSON describe(const std::string& id, const WindowRef& entry) {
    return windows_.describe(id, entry, selected_ != nullptr && selected_ == entry);
  }
  WindowRef entry(std::string_view id) const { return windows_.entry(id); }
  ListedWindow find(std::string_view app, std::string_view titleContains) {
    return windows_.find(app, titleContains);
  }
  bool alive(const WindowEntry& entry) { return windows_.alive(entry); }
  Rect windowFrame(const WindowEntry& entry) { return windows_.windowFrame(entry); }
  std::int64_t nextId() const { return windows_.nextId(); }

  // ---- Selection (Selection.cpp) ----
  void select(const WindowRef& entry);
  // The window every input tool sends to: the gate, the default app's window when nothing is
  // selected, the check that it still exists, and focusing.
  WindowRef target();
  const WindowRef& selected() const { return selected_; }
  void clearSelection() { selected_.reset(); }

  // ---- Focus ----
  bool focus(const WindowEntry& entry) { return focus_.focus(entry); }
  std::string focusNote(const WindowEntry& entry) const { return focus_.focusNote(entry); }
  void prepareGlobal(const WindowEntry& entry, std::string_view what) {
    focus_.prepareGlobal(entry, what);
  }

  // ---- Keyboard events ----
  HeldModifiers pressModifiers(Pid pid, const std::vector<std::string>& names) {
    return keys_.pressModifiers(pid, names);
  }
  void releaseModifiers(Pid pid, HeldModifiers held) { keys_.releaseModifiers(pid, std::move(held)); }
  void keyStroke(Pid pid, std::uint16_t keycode, const std::vector<std::string>& modifiers,
                 double pause) {
    keys_.keyStroke(pid, keycode, modifiers, pause);
  }
  void holdKeyDown(Pid pid, std::uint16_t keycode, const std::vector<std::string>& modifiers,
                   double seconds) {
    keys_.holdKeyDown(pid, keycode, modifiers, seconds);
  }
  bool typeChar(Pid pid, std::string_view character, std::optional<double> delay = std::nullopt) {
    return keys_.typeChar(pid, character, delay);
  }
  void tapModifiers(Pid pid, const std::vector<std::string>& names, double hold) {
    keys_.tapModifiers(pid, names, hold);
  }
  void releaseAllModifiers(Pid pid) { keys_.releaseAllModifiers(pid); }

  // ---- The activation chord and mouse mode ----
  bool chordApplies(const WindowEntry& entry) { return mouseMode_.chordApplies(entry); }
  std::optional<bool> rawMouseModeState(const WindowEntry& entry) {
    return mouseMode_.rawMouseModeState(entry);
  }
  std::optional<bool> mouseModeState(const WindowEntry& entry, double settle) {
    return mouseMode_.mouseModeState(entry, settle);
  }
  std::optional<bool> setMouseMode(const WindowEntry& entry, bool on, int attempts) {
    return mouseMode_.setMouseMode(entry, on, attempts);
  }
  void chordEnter(const WindowRef& entry) { mouseMode_.chordEnter(entry); }
  void chordLeave() { mouseMode_.chordLeave(); }
  const WindowRef& chorded() const { return mouseMode_.chorded(); }
  std::vector<std::string> chordNames() const { return mouseMode_.chordNames(); }
  std::string calibrationNotes(WindowEntry& entry) { return mouseMode_.calibrationNotes(entry); }

  // ---- Pointer events ----
  WindowPoint windowPoint(const WindowEntry& entry, double x, double y) const {
    return pointer_.windowPoint(entry, x, y);
  }
  bool postMove(const WindowEntry& entry, Point point) { return pointer_.postMove(entry, point); }
  void postButton(const WindowEntry& entry, EventType type, const MouseButtonSpec& spec,
                  Point point, std::int64_t click, Delivery delivery) {
    pointer_.postButton(entry, type, spec, point, click, delivery);
  }
  RelativeMove postRelativeMove(const WindowEntry& entry, double dx, double dy, double step,
                                double gap) const {
    return pointer_.postRelativeMove(entry, dx, dy, step, gap);
  }
  std::int64_t postScroll(const WindowEntry& entry, std::int64_t dx, std::int64_t dy,
                          std::int64_t events, double gap, Point point, Delivery delivery) const {
    return pointer_.postScroll(entry, dx, dy, events, gap, point, delivery);
  }
  Delivery useGlobal(const WindowEntry& entry, std::string_view via, std::string_view what) const {
    return pointer_.useGlobal(entry, via, what);
  }

  // ---- Window capture ----
  WindowShot captureWindow(const WindowEntry& entry, const std::optional<Rect>& region) {
    return capture_.captureWindow(entry, region);
  }
  double displayScale(const Rect& rect) { return capture_.displayScale(rect); }

  // The last absolute pointer position posted to a process.
  const std::optional<Point>& lastMouse() const { return pointer_.lastMouse(); }

 private:
  EngineContext context_;
  WindowTable windows_{context_};
  Focuser focus_{context_, windows_};
  KeySender keys_{context_};
  TrustGate trust_{context_};
  MouseMode mouseMode_{context_, windows_, focus_, keys_};
  Pointer pointer_{context_, windows_, focus_, mouseMode_};
  WindowCapture capture_{context_, windows_};
  WindowRef selected_;
  std::uint64_t selectedGeneration_ = 0;  // the desktop's generation when selected_ was chosen
};

}  // namespace corvane
