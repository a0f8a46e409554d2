// Bringing a window to the front and waiting until its app confirms it, and the guard that keeps
// input for the system-wide stream away from windows that are not in front.

#include <cmath>
#include <cstdio>

#include "engine/Engine.hpp"
#include "mcp/Tool.hpp"

namespace corvane {
namespace {

constexpr double POLL_INTERVAL = 0.01;
constexpr int MAX_RETRIES = 2;
// After the pointer moves onto the window, before input follows it.
constexpr double WARP_PAUSE = 0.05;

std::string milliseconds(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", seconds * 1000);
  return text;
}

}  // namespace

double Engine::focusTimeout() const {
  // A time-out that is not a finite number would wait for ever; like a pause that is not
  // finite, it counts as none. The log line and the warning both name this one.
  return std::isfinite(settings_.focusTimeout) ? settings_.focusTimeout : 0;
}

void Engine::requestFocus(const Element& app, const Element& window) {
  // Best effort: each step may be refused, and confirmation is read afterwards anyway.
  Accessibility& ax = platform_.accessibility();
  ax.setAttribute(app, "AXFrontmost", true);
  ax.performAction(window, "AXRaise");
  ax.setAttribute(window, "AXMain", true);
}

bool Engine::focus(const WindowEntry& entry) {
  Accessibility& ax = platform_.accessibility();
  Clock& clock = platform_.clock();
  if (axBool(entry.element, "AXMinimized")) ax.setAttribute(entry.element, "AXMinimized", false);
  const Element app = appElement(entry.pid);
  requestFocus(app, entry.element);

  const double timeout = focusTimeout();
  const double t0 = clock.uptime();
  const double deadline = t0 + timeout;
  int retries = 0;
  if (deadline > clock.uptime()) {
    double nextRetry = t0 + timeout / 3;
    while (true) {
      if (axBool(app, "AXFrontmost") && axBool(entry.element, "AXMain")) {
        pause(settings_.focusSettle);
        return true;
      }
      const double now = clock.uptime();
      if (now >= nextRetry && retries < MAX_RETRIES) {
        ++retries;
        nextRetry = now + timeout / 3;
        requestFocus(app, entry.element);
      }
      clock.sleep(POLL_INTERVAL);
      // An interrupted clock no longer waits: polling on would only spin until the deadline.
      if (!(clock.uptime() < deadline) || clock.interrupted()) break;
    }
  }
  log("focus not confirmed within " + milliseconds(timeout) + " ms for " + entry.app + " (" +
      std::to_string(retries) + " retries)");
  return false;
}

std::string Engine::focusNote(const WindowEntry& entry) const {
  if (entry.focusConfirmed.value_or(true)) return "";
  return " WARNING: " + entry.app + " did not report itself frontmost within " +
         milliseconds(focusTimeout()) +
         " ms, so it may not have received these keys. Verify the effect before relying on it.";
}

void Engine::prepareGlobal(const WindowEntry& entry, std::string_view what) {
  if (!axBool(appElement(entry.pid), "AXFrontmost")) focus(entry);
  if (!axBool(appElement(entry.pid), "AXFrontmost")) {
    throw ToolError(entry.app + " is not frontmost, and a global " + std::string(what) +
                    " would land on whatever window is. Bring it to the front and try again.");
  }
  platform_.events().warpCursor(windowFrame(entry).centre());
  pause(WARP_PAUSE);
}

}  // namespace corvane
