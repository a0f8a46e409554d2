#include <cmath>
#include <cstdio>

#include "engine/Focus.hpp"
#include "base/ToolError.hpp"

namespace corvane {
namespace {

constexpr Seconds POLL_INTERVAL{0.01};
constexpr int MAX_RETRIES = 2;
// After the pointer moves onto the window, before input follows it.
constexpr Seconds WARP_PAUSE{0.05};

std::string milliseconds(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", seconds * 1000);
  return text;
}

}  // namespace

Seconds Focuser::focusTimeout() const {
  // A time-out that is not a finite number would wait for ever; like a pause that is not
  // finite, it counts as none. The log line and the warning both name this one.
  const Seconds timeout = context_.settings().focusTimeout;
  return std::isfinite(timeout.count()) ? timeout : Seconds{0};
}

void Focuser::requestFocus(const Element& app, const Element& window) const {
  // Best effort: each step may be refused, and confirmation is read afterwards anyway.
  Accessibility& ax = context_.platform().accessibility();
  ax.setAttribute(app, "AXFrontmost", true);
  ax.performAction(window, "AXRaise");
  ax.setAttribute(window, "AXMain", true);
}

bool Focuser::focus(const WindowEntry& entry) const {
  Accessibility& ax = context_.platform().accessibility();
  Clock& clock = context_.platform().clock();
  if (context_.axBool(entry.element, "AXMinimized")) ax.setAttribute(entry.element, "AXMinimized", false);
  const Element app = context_.appElement(entry.pid);
  requestFocus(app, entry.element);

  const double timeout = focusTimeout().count();
  const double t0 = clock.uptime();
  const double deadline = t0 + timeout;
  int retries = 0;
  double nextRetry = t0 + timeout / 3;
  // Confirmed, or asked again now and then while it is not.
  const auto confirmedOrRetried = [&] {
    if (context_.axBool(app, "AXFrontmost") && context_.axBool(entry.element, "AXMain")) return true;
    const double now = clock.uptime();
    if (now >= nextRetry && retries < MAX_RETRIES) {
      ++retries;
      nextRetry = now + timeout / 3;
      requestFocus(app, entry.element);
    }
    return false;
  };
  // The first reading comes even on an interrupted clock: a shutdown's own steps still see a
  // window that is already in front.
  if (deadline > clock.uptime()) {
    bool confirmed = confirmedOrRetried();
    if (!confirmed) {
      clock.sleep(POLL_INTERVAL);
      confirmed = context_.pollUntil(deadline, POLL_INTERVAL, confirmedOrRetried);
    }
    if (confirmed) {
      context_.pause(context_.settings().focusSettle);
      return true;
    }
  }
  context_.log("focus not confirmed within " + milliseconds(timeout) + " ms for " + entry.app + " (" +
      std::to_string(retries) + " retries)");
  return false;
}

std::string Focuser::focusNote(const WindowEntry& entry) const {
  if (entry.focusConfirmed.value_or(true)) return "";
  return " WARNING: " + entry.app + " did not report itself frontmost within " +
         milliseconds(focusTimeout().count()) +
         " ms, so it may not have received these keys. Verify the effect before relying on it.";
}

void Focuser::prepareGlobal(const WindowEntry& entry, std::string_view what) const {
  if (!context_.axBool(context_.appElement(entry.pid), "AXFrontmost")) focus(entry);
  if (!context_.axBool(context_.appElement(entry.pid), "AXFrontmost")) {
    throw ToolError(entry.app + " is not frontmost, and a global " + std::string(what) +
                    " would land on whatever window is. Bring it to the front and try again.");
  }
  context_.platform().events().warpCursor(windows_.windowFrame(entry).centre());
  context_.pause(WARP_PAUSE);
}

}  // namespace corvane
