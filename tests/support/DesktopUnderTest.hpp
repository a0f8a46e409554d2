#pragma once
// A real desktop that the tests start, drive from outside and read back, the same way on every
// desktop: the end-to-end table and the fault table (tests/process/) are written once against
// this interface and run on each desktop listed in desktopsUnderTest(). Adding a desktop to the
// tests is one more implementation and one more line in that list.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::testing {

// One key as a logging window saw it.
struct KeyEvent {
  bool pressed = false;
  std::uint32_t keysym = 0;
  std::uint32_t modifiers = 0;  // X's and XKB's bits: Shift 0x1, Control 0x4, Alt 0x8, Super 0x40
  bool isModifier() const;
  // The character the keysym stands for (UTF-8); empty for keys without one.
  std::string text() const;
};

// One press or release of a pointer button (1 left, 2 middle, 3 right) at a window point.
struct ButtonEvent {
  int button = 0;
  bool pressed = false;
  int x = 0, y = 0;
};

// Everything a logging window received, in order.
struct Received {
  std::vector<KeyEvent> keys;
  std::vector<ButtonEvent> buttons;
  // Wheel clicks: up and left count positive, down and right negative.
  int wheelUp = 0, wheelLeft = 0;
  std::optional<std::pair<int, int>> lastPointer;  // the last window point the pointer was seen at
  bool focused = false;  // whether the keyboard focus was the window's at its last log line
  size_t focusGained = 0;

  size_t keysPressed() const;
  size_t keysReleased() const;
  size_t buttonsPressed() const;
  size_t buttonsReleased() const;
  // The characters of the keys pressed, modifiers left out.
  std::vector<std::string> typed() const;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A window of the test's own that logs what it receives.
struct LoggingWindow {
  std::string title;  // as list_windows shows it
  std::string app;    // the app's name as the server's answers give it
  pid_t pid = -1;
  std::uint32_t rgb = 0;  // the colour it is painted (0xRRGGBB), away from any text
  Rect frame;             // where its content lies on the screen, in points
  std::string log;
};

// What happens to the victim window, or to the whole desktop, in the middle of a call.
enum class Fault { closed, hidden, unfocused, managerRestarted, stalled, killed };
const char* nameOf(Fault fault);

class DesktopUnderTest {
 public:
  virtual ~DesktopUnderTest() = default;

  // "x11", "sway", ...: in test names and failure messages.
  virtual std::string name() const = 0;
  // False when a program the desktop needs is not installed (the tests skip, saying so).
  virtual bool installed() const = 0;
  // True once the desktop answers; problem() says why it does not.
  virtual bool running() const = 0;
  virtual std::string problem() const = 0;

  // The environment the server under test needs to reach this desktop and no other.
  virtual std::map<std::string, std::optional<std::string>> serverEnvironment() const = 0;
  // The same for a server that runs as the desktop's own user, from a copy that user may run:
  // the command line to start it with. Where the tests run as that user already, the binary.
  virtual std::vector<std::string> serverCommandAsDesktopUser(const std::string& binary);

  // A window that logs what it receives, with its content at `frame`, painted `rgb` where the
  // desktop lets the test choose (LoggingWindow::rgb says the colour it has). It is up, mapped
  // and shown when this returns; none when it did not appear.
  virtual std::optional<LoggingWindow> startLoggingWindow(const std::string& title, std::uint32_t rgb,
                                                          Rect frame) = 0;
  // A window painted `rgb` for the captures to look at, at `frame`; it may log nothing (the
  // logging window where that paints the colour asked for).
  virtual std::optional<LoggingWindow> startPaintedWindow(const std::string& title, std::uint32_t rgb,
                                                          Rect frame);
  virtual Received received(const LoggingWindow& window) = 0;
  // Whether the desktop says the window has the keyboard focus.
  virtual bool hasFocus(const LoggingWindow& window) = 0;
  // Whether the desktop still has the window (shown or hidden); false once it closed.
  virtual bool exists(const LoggingWindow& window) = 0;

  // Faults made from outside, as the user or another program would.
  virtual void close(const LoggingWindow& window) = 0;  // its process ends at once
  virtual void hide(const LoggingWindow& window) = 0;   // minimised, or what stands for it
  virtual void focus(const LoggingWindow& window) = 0;  // given the focus, as a task bar does
  virtual void restartWindowManager();
  virtual void stop() = 0;    // frozen, as a wedged display server is
  virtual void resume() = 0;
  virtual void kill() = 0;    // gone, as after a crash
  // Why this desktop cannot make `fault` happen; none when it can.
  virtual std::optional<std::string> cannot(Fault fault) const;

  // What is still held down (keys, buttons, a changed keymap), in words: empty when nothing;
  // none when the desktop cannot tell, because a window that took the releases with it closed
  // or hid. Looked at for a few seconds before anything counts as held.
  virtual std::optional<std::string> stillHeld() = 0;

  // False where a window cannot be minimised: hiding it (sway's scratchpad) takes its focus.
  virtual bool hasHiddenState() const { return true; }
  // How this desktop reads to the server, where the words differ.
  // A hidden window, in the sentence "<app>: ... ; nothing more was sent."
  std::string hiddenWords(const std::string& app) const;
  // What a tool says once the desktop is gone.
  virtual std::string lostWords() const = 0;
  // Keys the desktop may hand to a window that took the focus by its own hand, between reading
  // one key of ours and the next.
  virtual size_t keysInFlightOnFocusChange() const { return 0; }
  // Whether a key pressed by a client stays down after the client is gone (X's XTEST keys do;
  // a Wayland compositor releases a virtual keyboard's keys with it).
  virtual bool keysOutliveTheirClient() const { return true; }
  // Whether a release can reach another window than the press did (the focus moved between).
  virtual bool releasesFollowTheFocus() const { return false; }

  // Keeps `above` over `below` whatever takes the focus (always on top, or floating over a tiled
  // window), `above` staying at its frame: where `below`'s content lies afterwards, or none when
  // the desktop cannot.
  virtual std::optional<Rect> keepAbove(const LoggingWindow& below, const LoggingWindow& above);

  // Screens at another scale: false where the desktop has only scale 1.
  virtual bool setScale(int scale);
};

struct DesktopKind {
  std::string name;
  std::function<std::unique_ptr<DesktopUnderTest>()> start;
};

// Every desktop the tests run on, in the order they run; each starts anew for every case.
const std::vector<DesktopKind>& desktopsUnderTest();

}  // namespace corvane::testing
