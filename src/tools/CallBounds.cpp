#include "tools/CallBounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mcp/Tool.hpp"

namespace corvane {
namespace {

std::string wholeNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

}  // namespace

std::string PauseSource::sentenceStart() const {
  std::string text = origin;
  if (text.starts_with("the ")) text[0] = 'T';
  return text;
}

PauseSource keyDelayPause(const Engine& engine) {
  const Seconds delay = engine.settings().keyDelay;
  return {delay, "the key delay of " + wholeNumber(delay.count() * 1000) + " ms (KEYS_KEY_DELAY_MS)"};
}

PauseSource pauseArgument(const Args& args, std::string_view name, const Engine& engine,
                          std::int64_t maxMs) {
  const std::optional<std::int64_t> ms = args.optInt(name);
  if (!ms) return keyDelayPause(engine);
  if (*ms > maxMs) {
    throw ToolError(std::string(name) + " must be at most " + std::to_string(maxMs) + ".");
  }
  return {Seconds{*ms < 1 ? 0.0 : static_cast<double>(*ms) / 1000},
          std::string(name) + " " + std::to_string(*ms)};
}

void requirePauseWithinBudget(double totalSeconds, std::string_view cause,
                              std::string_view advice) {
  // A pause that is not a finite number is taken as none (the clock's rule), so it costs nothing.
  if (!std::isfinite(totalSeconds) || totalSeconds <= MAX_CALL_PAUSE) return;
  throw ToolError(std::string(cause) + " would pause for " + wholeNumber(totalSeconds) +
                  " s in all; one call may pause at most " + wholeNumber(MAX_CALL_PAUSE) +
                  " s. " + std::string(advice));
}

void requireEventsWithinBudget(std::int64_t events, std::string_view cause,
                               std::string_view advice) {
  if (events <= MAX_CALL_EVENTS) return;
  throw ToolError(std::string(cause) + " would send " + std::to_string(events) +
                  " events; one call may send at most " + std::to_string(MAX_CALL_EVENTS) + ". " +
                  std::string(advice));
}

namespace {

[[noreturn]] void stopWith(Engine& engine, const WindowEntry& entry, TargetLoss loss,
                           std::string_view what, std::string_view progress,
                           std::string_view released) {
  // Releases pass the guard even when the window is gone: keys held on a desktop stay held for
  // whichever window comes next.
  engine.keys().releaseAllModifiers(entry.pid);
  std::string sentence = std::string(what) + " in " + entry.app;
  if (loss == TargetLoss::none) {
    sentence += " was cut short by shutdown" + std::string(progress) + "; " +
                std::string(released) + ".";
  } else {
    sentence += " stopped" + std::string(progress) + ": " + lossClause(loss, entry.app) +
                "; nothing more was sent.";
  }
  engine.log(sentence);
  throw ToolError(sentence);
}

}  // namespace

void stopIfCutShort(Engine& engine, const WindowEntry& entry, std::string_view what,
                    std::string_view progress, std::string_view released) {
  const TargetLoss loss = engine.context().guard().loss();
  if (loss == TargetLoss::none && !engine.context().shuttingDown()) return;
  stopWith(engine, entry, loss, what, progress, released);
}

void confirmSent(Engine& engine, const WindowEntry& entry, std::string_view what,
                 std::string_view progress) {
  const TargetLoss loss = engine.context().guard().confirm();
  if (loss != TargetLoss::none) stopWith(engine, entry, loss, what, progress, KEYS_RELEASED);
}

void confirmSent(Engine& engine, const WindowEntry& entry, std::string_view what,
                 const std::function<std::string()>& progress) {
  const TargetLoss loss = engine.context().guard().confirm();
  if (loss != TargetLoss::none) stopWith(engine, entry, loss, what, progress(), KEYS_RELEASED);
}

void DeliveredCount::sent() { marks_.push_back(engine_.context().platform().events().postsMade()); }

std::size_t DeliveredCount::count() const {
  if (engine_.context().guard().loss() != TargetLoss::desktopLost) return marks_.size();
  const std::uint64_t confirmed = engine_.context().platform().events().postsConfirmed();
  return static_cast<std::size_t>(
      std::count_if(marks_.begin(), marks_.end(), [&](std::uint64_t m) { return m <= confirmed; }));
}

}  // namespace corvane
