#pragma once
// The simulated desktop: a deterministic model of a Mac desktop behind the platform interface,
// good enough to show every behaviour of the engine. docs/simulated-desktop.md describes the
// model and the scenario format.
//
// It owns the world (SimWorld.hpp: the model and its rules) and one adapter per platform group
// over it (SimAdapters.hpp), both behind a pointer: a change to a rule or to the world's private
// state rebuilds the simulator's own files, never the tests and tools that include this header.
// Time is virtual unless the scenario asks for the real clock.
// Everything the program does to the desktop is written to the journal.
//
// Not thread-safe on its own: the program calls it under the server lock (Platform.hpp); only
// the clock's interrupt(), resume() and interrupted() may be called from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "json/Json.hpp"
#include "platform/Platform.hpp"
#include "platform/sim/SimOptions.hpp"
#include "platform/sim/SimScenario.hpp"

namespace corvane::sim {

class SimDesktop final : public Platform {
 public:
  // Throws ScenarioError for a scenario that cannot run, std::system_error when the journal
  // cannot be opened.
  explicit SimDesktop(Scenario scenario, SimOptions options = {});
  ~SimDesktop() override;

  Clock& clock() override;
  Accessibility& accessibility() override;
  WindowServer& windowServer() override;
  Events& events() override;
  Capture& capture() override;
  ProcessIdentity& processIdentity() override;
  Desktop& desktop() override;
  std::string description() const override;
  std::optional<std::string> missingDesktop() const override { return std::nullopt; }

  // ---- Looking in, for tests (none of this is journaled) ----
  const std::vector<JSON>& journal() const;  // with keepJournal
  Point cursor() const;
  std::optional<Pid> frontmostPid() const;
  // A window named by its id or title: its mouse mode, document, frame; none when it is gone.
  std::optional<bool> mouseMode(Pid pid, std::string_view window) const;
  std::optional<std::string> document(Pid pid, std::string_view window) const;
  std::optional<Rect> frame(Pid pid, std::string_view window) const;
  // A mirror window's phone: its pointer (window points), whether the pointer shows now, and
  // the app on its screen ("Home" for the home screen); none for a window without a phone.
  std::optional<Point> phonePointer(Pid pid, std::string_view window) const;
  std::optional<bool> phonePointerVisible(Pid pid, std::string_view window) const;
  std::optional<std::string> phoneApp(Pid pid, std::string_view window) const;
  std::optional<std::string> pasteboard() const;
  std::int64_t postedEvents() const;
  bool accessibilityGranted() const;
  bool screenRecordingGranted() const;

  // Makes a scripted change now, as the timeline would.
  void apply(const Change& change);

 private:
  struct Parts;  // the world and its adapters (SimDesktop.cpp)
  std::optional<std::string> journalPath_;
  std::unique_ptr<Parts> parts_;
};

}  // namespace corvane::sim
