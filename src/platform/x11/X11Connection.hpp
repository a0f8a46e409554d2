#pragma once
// The one connection to the X server that the backend shares: the Display, the atoms, the
// extensions it found, property reads, and the trap that turns X errors into failed calls.
//
// Xlib ends the process on a protocol error or a lost connection unless told otherwise; here a
// protocol error (a window destroyed mid-call: BadWindow) makes the trapped call fail, and a lost
// connection marks the connection dead, after which every call fails at once.

#include <X11/Xlib.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::x11 {

// The raw value of a window property.
struct Property {
  Atom type = 0;
  int format = 0;
  std::vector<unsigned long> items;  // format 32: one value each (Xlib hands them as longs)
  std::string bytes;                 // format 8
};

struct PendingOpen;

// Seconds one backend call may wait for the X server before the connection counts as lost.
inline constexpr double X_CALL_TIMEOUT = 5.0;

class X11Connection {
 public:
  // Opens `displayName`; no value and `reason` set when the server does not answer.
  static std::unique_ptr<X11Connection> open(const std::string& displayName, std::string& reason,
                                             double callTimeout = X_CALL_TIMEOUT);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  // Null once the connection is lost; callers fail their call then.
  Display* display() const { return dead_ ? nullptr : display_; }
  bool alive() const { return !dead_; }
  // A round trip to the server, so that a lost connection is noticed now; whether it answered.
  bool ping();
  // After the connection was lost: connects to the same display again, waiting at most the call
  // time-out. True when that worked; the connection is then alive with a new generation (window
  // ids, atoms and the keymap must be read again), and every reference to this object stays
  // valid.
  bool reconnect();
  // Counts the connections made: 0 for the first, one more after each reconnect().
  std::uint64_t generation() const { return generation_; }
  Window root() const { return root_; }
  const std::string& name() const { return name_; }
  Atom atom(const char* name);

  // Waits for the server to have handled every request and says whether any failed since the
  // last check. False also when the connection is lost.
  bool syncOk();
  // Forgets earlier errors, so that syncOk() speaks of the requests made after this call.
  void clearErrors();

  std::optional<Property> property(Window window, Atom name, long maxItems = 65536);
  // A list of 32-bit values (CARDINAL, WINDOW, ATOM): none when the property is missing.
  std::optional<std::vector<unsigned long>> longs(Window window, const char* name);
  // A text property as UTF-8 (UTF8_STRING, STRING or COMPOUND_TEXT); none when missing.
  std::optional<std::string> text(Window window, const char* name);
  // Whether `window` exists now.
  bool exists(Window window);

  // The server's current time, for requests that ask for one (activation).
  Time serverTime();

  // Bounds one backend call: a server that has not answered when the time-out ends (stopped,
  // wedged) gets its connection shut down, which ends the wait and marks the connection lost.
  // Nested guards count as one call.
  class CallGuard {
   public:
    explicit CallGuard(X11Connection& x);
    ~CallGuard();
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

   private:
    X11Connection& x_;
  };

  bool hasXTest = false;
  bool hasShm = false;
  bool hasXRes = false;
  bool hasRandr = false;

 private:
  X11Connection(Display* display, std::string name, double callTimeout);
  // Everything that belongs to one Display: handlers, our own window, the extensions.
  void adopt(Display* display);
  static void lost(Display*, void* self);
  void watch();

  Display* display_;
  std::string name_;
  Window root_;
  Window timeWindow_ = 0;  // our own unmapped window, for reading the server's time
  int fd_ = -1;  // the connection's socket, for the watchdog; changed under watchMutex_
  bool dead_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<PendingOpen> reopening_;  // a reconnect() that waits for the server's greeting
  std::uint64_t errorsSeen_ = 0;
  std::map<std::string, Atom, std::less<>> atoms_;

  // The watchdog of CallGuard.
  double callTimeout_;
  std::mutex watchMutex_;
  std::condition_variable watchWake_;
  int callDepth_ = 0;
  std::uint64_t callNumber_ = 0;
  bool stopWatching_ = false;
  std::thread watchdog_;
};

}  // namespace corvane::x11
