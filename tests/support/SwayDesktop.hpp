#pragma once
// The wlroots desktop under test: a private headless sway (SwaySession), with wev windows as
// the logging windows. Sway's IPC places the windows and makes the faults; what wev logged
// says what arrived and whether every press was released.

#include <set>

#include "DesktopUnderTest.hpp"
#include "SwaySession.hpp"
#include "json/Json.hpp"

namespace corvane::testing {

class SwayDesktop : public DesktopUnderTest {
 public:
  std::string name() const override { return "sway"; }
  bool installed() const override { return sway_.installed(); }
  bool running() const override { return sway_.available(); }
  std::string problem() const override { return sway_.problem(); }
  std::map<std::string, std::optional<std::string>> serverEnvironment() const override;
  std::vector<std::string> serverCommandAsDesktopUser(const std::string& binary) override;

  // wev paints its window a grey of its own, lighter while it has the keyboard; `rgb` is not
  // taken.
  std::optional<LoggingWindow> startLoggingWindow(const std::string& title, std::uint32_t rgb,
                                                  Rect frame) override;
  // A foot terminal painted `rgb`, with nothing in it but its cursor of the same colour.
  std::optional<LoggingWindow> startPaintedWindow(const std::string& title, std::uint32_t rgb,
                                                  Rect frame) override;
  Received received(const LoggingWindow& window) override;
  bool hasFocus(const LoggingWindow& window) override;
  bool exists(const LoggingWindow& window) override;

  void close(const LoggingWindow& window) override;
  void hide(const LoggingWindow& window) override;
  void focus(const LoggingWindow& window) override;
  void stop() override;
  void resume() override;
  void kill() override { sway_.killCompositor(); }
  std::optional<std::string> cannot(Fault fault) const override;
  std::optional<std::string> stillHeld() override;
  bool keysOutliveTheirClient() const override { return false; }
  // sway has no minimised state: the scratchpad hides a window by taking its focus.
  bool hasHiddenState() const override { return false; }
  std::string lostWords() const override;
  size_t keysInFlightOnFocusChange() const override { return 1; }
  bool releasesFollowTheFocus() const override { return true; }
  bool setScale(int scale) override;
  // `below` is tiled, so that `above` floats over it whatever takes the focus.
  std::optional<Rect> keepAbove(const LoggingWindow& below, const LoggingWindow& above) override;

  SwaySession& session() { return sway_; }

 private:
  // The node of the process's window in sway's tree; none when it has none.
  std::optional<JSON> nodeOf(pid_t pid);
  std::optional<Rect> rectOf(pid_t pid);
  // Floats the process's window at `frame` and waits until sway has put it there.
  bool place(pid_t pid, Rect frame);

  SwaySession sway_;
  std::vector<LoggingWindow> windows_;
  std::set<pid_t> goneOrHidden_;  // their releases may have gone with them
};

}  // namespace corvane::testing
