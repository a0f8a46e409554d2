#pragma once
// What keeps one tool call from holding the server without end: its pauses, added up before the
// first event goes out, may not pass a fixed budget, nor its events a fixed count; and once the
// shutdown has begun, a call stops sending between two events, lets go of everything it pressed
// and says how far it got.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.hpp"
#include "mcp/Tool.hpp"

namespace corvane {

// The most one call may pause in all, in seconds.
inline constexpr double MAX_CALL_PAUSE = 60;
// The most input events one call may send.
inline constexpr std::int64_t MAX_CALL_EVENTS = 100000;

// A pause between events and where its length came from, for the refusal's wording.
struct PauseSource {
  Seconds duration{0};
  std::string origin;  // "delay_ms 250", or "the key delay of 15 ms (KEYS_KEY_DELAY_MS)"
  // The origin at the start of a sentence: an argument's name as it is, a description
  // capitalised.
  std::string sentenceStart() const;
};

// The key delay setting as a pause.
PauseSource keyDelayPause(const Engine& engine);

// The pause an argument in milliseconds asks for, or the key delay setting when it is absent.
// Values below 1 mean no pause. Throws ToolError above `maxMs`.
PauseSource pauseArgument(const Args& args, std::string_view name, const Engine& engine,
                          std::int64_t maxMs);

// Throws ToolError when `totalSeconds` is over the budget: "<cause> would pause for <n> s in all;
// one call may pause at most 60 s. <advice>"
void requirePauseWithinBudget(double totalSeconds, std::string_view cause,
                              std::string_view advice);

// Throws ToolError when `events` is over the limit: "<cause> would send <n> events; one call may
// send at most 100000. <advice>"
void requireEventsWithinBudget(std::int64_t events, std::string_view cause,
                               std::string_view advice);

// What a pointer call had held when it was stopped, for the sentence that says so.
inline constexpr std::string_view KEYS_RELEASED = "every key and modifier was released";
inline constexpr std::string_view BUTTON_RELEASED = "the button was released";
inline constexpr std::string_view NOTHING_HELD = "nothing was held";

// Between two events of a run, when it cannot go on: releases every modifier of the window's
// app, logs, and throws a ToolError that says how far the call got. After the shutdown began:
// "<what> in <app> was cut short by shutdown<progress>; <released>."
// Once the window was lost (closed, hidden, focus taken, desktop gone):
// "<what> in <app> stopped<progress>: <app> closed; nothing more was sent."
// Does nothing while the call may go on.
void stopIfCutShort(Engine& engine, const WindowEntry& entry, std::string_view what,
                    std::string_view progress, std::string_view released = KEYS_RELEASED);
// At the end of a run: the same, once the desktop has confirmed receiving it, so that a desktop
// that went away or stopped answering is never reported as a success.
void confirmSent(Engine& engine, const WindowEntry& entry, std::string_view what,
                 std::string_view progress);
// The same with the progress worded only once the desktop has answered (or not), so that its
// count can be of what the desktop confirmed.
void confirmSent(Engine& engine, const WindowEntry& entry, std::string_view what,
                 const std::function<std::string()>& progress);

// Counts the units of a run (characters, key presses) that reached the desktop. Each unit is
// marked when it has gone out; once the desktop is lost, only the units it confirmed handling
// count, so an answer never counts what a stopped server never got.
class DeliveredCount {
 public:
  explicit DeliveredCount(Engine& engine) : engine_(engine) {}
  // After each unit's events were posted.
  void sent();
  std::size_t count() const;

 private:
  Engine& engine_;
  std::vector<std::uint64_t> marks_;  // the backend's post count after each unit
};

}  // namespace corvane
