#pragma once
// Input through the XTEST extension. X cannot deliver an event to one process: every event goes
// where the server sends real input (the focused window, the window under the pointer), so
// posting to a pid posts to the server after the engine has focused that pid's window.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "os/Clock.hpp"
#include "platform/Events.hpp"
#include "platform/PointerMotion.hpp"
#include "platform/x11/X11Clients.hpp"
#include "platform/x11/X11HeldRecord.hpp"
#include "platform/x11/X11Keymap.hpp"

namespace corvane::x11 {

// The X button of an engine button number: 0 left, 1 right, 2 middle, then back and forward.
unsigned int xButtonOf(std::uint32_t button);

// XTEST's keys and buttons are the server's own: one pressed by us stays down for every window
// until we release it, even after we are gone. So every press is remembered until its release,
// and releaseEverything() lets go of what is still down (the shutdown calls it; so does a new
// connection after the old one was lost mid-call). What is down is also kept on the server's
// record (X11HeldRecord), so that a run that is killed leaves it to the next one to release,
// which that one does before anything else.
//
// The watched window is followed from the event queue: DestroyNotify and UnmapNotify on it,
// PropertyNotify of _NET_ACTIVE_WINDOW on the root; a round trip now and then notices a server
// that stopped answering.
class X11Events final : public Events {
 public:
  X11Events(X11Connection& x, X11Clients& clients, Clock& clock)
      : x_(x), clients_(clients), clock_(clock), keymap_(x), record_(x) {
    releaseAbandonedHeld(x);
  }
  ~X11Events() override;
  X11Events(const X11Events&) = delete;
  X11Events& operator=(const X11Events&) = delete;

  bool postToPid(Pid pid, const Event& event) override;
  bool postToSystem(const Event& event) override;
  void warpCursor(Point point) override;
  void watchTarget(Pid pid, const Element& window) override;
  TargetLoss targetLoss() override;
  bool confirmDelivered() override;
  std::uint64_t postsMade() const override { return postsMade_; }
  std::uint64_t postsConfirmed() const override { return postsConfirmed_; }
  void releaseEverything() override;

  // After the connection was made anew: the keys and buttons held on the old one go up on the
  // server (it kept them down), and what was watched is forgotten.
  void reconnected();

  // Gives every lent key code back now; for every ending of the server (also run by the
  // destructor). Lent codes are otherwise given back at the first post after LEND_SECONDS idle.
  void giveBackLentKeys();

 private:
  bool post(const Event& event, bool toPid);
  void fakeKey(KeyCode code, bool down);
  // The server repeats a held key by itself (after about 0.6 s), which a posted key on the Mac
  // never does: a hold would type "aaaa" and, once another window had the focus, go on typing
  // there until the hold noticed. Repeat is off for each key while we hold it, and given back
  // with its release (and by releaseEverything).
  void holdWithoutRepeat(KeyCode code);
  void giveBackRepeat(KeyCode code);
  void fakeButton(unsigned int button, bool down);
  // Reads what the server has reported about the watched window so far.
  void readWatchEvents();
  // Waits for the server to handle every request; false when it did not answer.
  bool roundTrip();
  bool key(const Event& event);
  bool typeText(const std::string& text);
  bool typeCodePoint(char32_t codePoint);

  // A key pressed for the engine, with the shift keys pressed or let go for its level; its
  // release puts them back.
  struct Stroke {
    KeyCode code = 0;
    std::vector<KeyCode> added;   // shift keys pressed for the level
    std::vector<KeyCode> lifted;  // held shift keys let go for the level
  };
  // Presses the key that types `keysym` in the layout and group in use (a lent code when the
  // group has none); none when no key can type it.
  std::optional<Stroke> pressCharacter(KeySym keysym);
  // Presses the key an application reads as `keysym` (a shortcut's letter, a named key).
  std::optional<Stroke> pressNamedKey(KeySym keysym);
  void release(const Stroke& stroke);
  bool mouse(const Event& event, bool toPid);
  bool scroll(const Event& event);
  bool moveTo(Point point);
  void tap(unsigned int button, int times);

  void restoreLentKeys(bool now);
  // Puts what is down now on the record.
  void recordHeld();

  X11Connection& x_;
  X11Clients& clients_;
  Clock& clock_;
  X11Keymap keymap_;
  X11HeldRecord record_;
  std::set<KeyCode> heldKeys_;
  std::map<std::uint16_t, Stroke> strokes_;  // by the engine's key code, until its key-up
  std::set<unsigned int> heldButtons_;
  std::set<KeyCode> repeatLent_;  // keys whose repeat we switched off
  std::optional<XKeyboardState> repeatBefore_;  // the server's repeat settings, read once
  // Pressed or released since the server last confirmed handling our requests.
  std::set<KeyCode> unconfirmedKeys_;
  std::set<unsigned int> unconfirmedButtons_;
  Window watched_ = None;
  TargetLoss loss_ = TargetLoss::none;
  bool followFocus_ = false;  // an EWMH window manager reports the active window
  double lastRoundTrip_ = 0;
  std::uint64_t postsMade_ = 0;
  std::uint64_t postsConfirmed_ = 0;  // posts made by the last round trip the server answered
  double lastLend_ = 0;
  WheelCarry wheel_;
  std::optional<Point> lastPosted_;
};

}  // namespace corvane::x11
