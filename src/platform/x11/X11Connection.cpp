#include "platform/x11/X11Connection.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/XRes.h>

#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace corvane::x11 {
namespace {

// Errors per display, counted by the one handler Xlib allows per process.
std::mutex errorMutex;
std::map<Display*, std::uint64_t>& errorCounts() {
  static std::map<Display*, std::uint64_t> counts;
  return counts;
}

int countError(Display* display, XErrorEvent*) {
  const std::lock_guard lock(errorMutex);
  ++errorCounts()[display];
  return 0;
}

std::uint64_t errorsOf(Display* display) {
  const std::lock_guard lock(errorMutex);
  const auto it = errorCounts().find(display);
  return it == errorCounts().end() ? 0 : it->second;
}

// Called before the exit handler; the exit handler decides what happens, so say nothing here.
int quietIOError(Display*) { return 0; }

}  // namespace

// XOpenDisplay waits for the server's greeting without a time-out, so a wedged server would
// hold start-up for ever. It runs on a thread of its own; when the wait runs out, that thread
// is left behind. While it waits it holds Xlib's global lock, which every other open and close
// needs: so there is never more than one such open per connection, a later reconnect() takes
// its display should the greeting come after all, and one nobody wants any more closes its
// display itself.
struct PendingOpen {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool abandoned = false;
  Display* display = nullptr;
};

namespace {

std::shared_ptr<PendingOpen> startOpen(const std::string& name) {
  auto pending = std::make_shared<PendingOpen>();
  std::thread([pending, name] {
    Display* display = XOpenDisplay(name.c_str());
    // Until a connection adopts it, a display whose server goes away must not end the process,
    // as Xlib's own exit handler would: an open given up on a frozen server that then answers
    // and dies is closed here on a dead connection.
    if (display) XSetIOErrorExitHandler(display, [](Display*, void*) {}, nullptr);
    const std::lock_guard lock(pending->mutex);
    if (pending->abandoned) {
      if (display) XCloseDisplay(display);
      return;
    }
    pending->display = display;
    pending->finished = true;
    pending->done.notify_one();
  }).detach();
  return pending;
}

// The display (null when the server refused), or none while the open still waits.
std::optional<Display*> waitForOpen(PendingOpen& pending, double seconds) {
  std::unique_lock lock(pending.mutex);
  if (!pending.done.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return pending.finished; })) {
    return std::nullopt;
  }
  return pending.display;
}

void abandon(PendingOpen& pending) {
  const std::lock_guard lock(pending.mutex);
  pending.abandoned = true;
}

std::optional<Display*> openWithin(const std::string& name, double seconds) {
  const std::shared_ptr<PendingOpen> pending = startOpen(name);
  const std::optional<Display*> opened = waitForOpen(*pending, seconds);
  if (!opened) abandon(*pending);
  return opened;
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(const std::string& displayName,
                                                   std::string& reason, double callTimeout) {
  XSetErrorHandler(countError);
  XSetIOErrorHandler(quietIOError);
  const std::optional<Display*> opened = openWithin(displayName, callTimeout);
  if (!opened) {
    reason = "the X server at DISPLAY=" + displayName + " did not answer within " +
             std::to_string(static_cast<int>(std::ceil(callTimeout))) + " s";
    return nullptr;
  }
  Display* display = *opened;
  if (!display) {
    reason = "the X server at DISPLAY=" + displayName + " does not answer";
    return nullptr;
  }
  return std::unique_ptr<X11Connection>(new X11Connection(display, displayName, callTimeout));
}

X11Connection::X11Connection(Display* display, std::string name, double callTimeout)
    : display_(display), name_(std::move(name)), callTimeout_(callTimeout) {
  adopt(display);
  watchdog_ = std::thread([this] { watch(); });
}

void X11Connection::adopt(Display* display) {
  {
    const std::lock_guard lock(watchMutex_);
    display_ = display;
    fd_ = ConnectionNumber(display);
  }
  root_ = DefaultRootWindow(display);
  atoms_.clear();
  errorsSeen_ = 0;
  XSetIOErrorExitHandler(display_, &X11Connection::lost, this);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  timeWindow_ = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                              CopyFromParent, CWEventMask, &attributes);
  int event = 0, error = 0, major = 0, minor = 0;
  hasXTest = XTestQueryExtension(display, &event, &error, &major, &minor);
  hasShm = XShmQueryExtension(display);
  hasXRes = XResQueryExtension(display, &event, &error);
  hasRandr = XRRQueryExtension(display, &event, &error);
  dead_ = false;
}

bool X11Connection::reconnect() {
  if (!dead_) return true;
  if (!reopening_) reopening_ = startOpen(name_);
  const std::optional<Display*> opened = waitForOpen(*reopening_, callTimeout_);
  if (!opened) return false;  // still waiting for the server: the next call asks again
  reopening_.reset();
  if (!*opened) return false;
  Display* old = display_;
  adopt(*opened);
  ++generation_;
  // Xlib frees a connection it knows is lost without writing to it.
  XCloseDisplay(old);
  const std::lock_guard lock(errorMutex);
  errorCounts().erase(old);
  return true;
}

X11Connection::~X11Connection() {
  {
    const std::lock_guard lock(watchMutex_);
    stopWatching_ = true;
  }
  watchWake_.notify_all();
  watchdog_.join();
  if (reopening_) {
    abandon(*reopening_);
    // Its thread holds Xlib's global lock until the server answers, and closing needs that
    // lock: the lost connection is left to the end of the process instead.
    if (!waitForOpen(*reopening_, 0)) return;
  }
  // Xlib writes nothing to a connection it knows is lost, and frees it all the same.
  XCloseDisplay(display_);
  const std::lock_guard lock(errorMutex);
  errorCounts().erase(display_);
}

void X11Connection::lost(Display*, void* self) {
  // Returning keeps the process alive; Xlib marks the display broken and fails later calls.
  static_cast<X11Connection*>(self)->dead_ = true;
}

X11Connection::CallGuard::CallGuard(X11Connection& x) : x_(x) {
  {
    const std::lock_guard lock(x_.watchMutex_);
    if (x_.callDepth_++ > 0) return;
    ++x_.callNumber_;
  }
  x_.watchWake_.notify_all();
}

X11Connection::CallGuard::~CallGuard() {
  const std::lock_guard lock(x_.watchMutex_);
  --x_.callDepth_;
}

void X11Connection::watch() {
  std::unique_lock lock(watchMutex_);
  while (!stopWatching_) {
    if (callDepth_ == 0) {
      watchWake_.wait(lock);
      continue;
    }
    const std::uint64_t call = callNumber_;
    const bool ended = watchWake_.wait_for(lock, std::chrono::duration<double>(callTimeout_), [&] {
      return stopWatching_ || callDepth_ == 0 || callNumber_ != call;
    });
    if (!ended) {
      // The waiting call sees its socket closed: Xlib reports the connection lost, and every
      // later call fails at once.
      shutdown(fd_, SHUT_RDWR);
      watchWake_.wait(lock, [&] { return stopWatching_ || callDepth_ == 0; });
    }
  }
}

Atom X11Connection::atom(const char* name) {
  const auto it = atoms_.find(name);
  if (it != atoms_.end()) return it->second;
  if (!display()) return None;
  const Atom value = XInternAtom(display_, name, False);
  atoms_.emplace(name, value);
  return value;
}

bool X11Connection::syncOk() {
  if (!display()) return false;
  XSync(display_, False);
  const std::uint64_t now = errorsOf(display_);
  const bool ok = now == errorsSeen_ && !dead_;
  errorsSeen_ = now;
  return ok;
}

bool X11Connection::ping() {
  X11Connection::CallGuard guard(*this);
  if (!display()) return false;
  XSync(display_, False);
  return !dead_;
}

void X11Connection::clearErrors() {
  if (!display()) return;
  XSync(display_, False);
  errorsSeen_ = errorsOf(display_);
}

std::optional<Property> X11Connection::property(Window window, Atom name, long maxItems) {
  if (!display() || window == None || name == None) return std::nullopt;
  clearErrors();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display_, window, name, 0, maxItems, False,
                                        AnyPropertyType, &type, &format, &count, &after, &data);
  std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
  if (status != Success || !syncOk() || type == None) return std::nullopt;
  Property p;
  p.type = type;
  p.format = format;
  if (format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    p.items.assign(values, values + count);
  } else if (format == 8 && data) {
    p.bytes.assign(reinterpret_cast<const char*>(data), count);
  }
  return p;
}

std::optional<std::vector<unsigned long>> X11Connection::longs(Window window, const char* name) {
  auto p = property(window, atom(name));
  if (!p || p->format != 32) return std::nullopt;
  return std::move(p->items);
}

std::optional<std::string> X11Connection::text(Window window, const char* name) {
  auto p = property(window, atom(name));
  if (!p || p->format != 8) return std::nullopt;
  if (p->type == atom("UTF8_STRING")) return std::move(p->bytes);
  if (p->type == XA_STRING) {
    // Latin-1: every byte is the code point of the same number.
    std::string utf8;
    for (const unsigned char c : p->bytes) {
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return utf8;
  }
  // COMPOUND_TEXT and other encodings: Xlib converts.
  XTextProperty property{reinterpret_cast<unsigned char*>(p->bytes.data()), p->type, 8,
                         p->bytes.size()};
  char** list = nullptr;
  int count = 0;
  if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) < Success || !list) {
    return std::nullopt;
  }
  std::string joined = count > 0 && list[0] ? list[0] : "";
  XFreeStringList(list);
  return joined;
}

bool X11Connection::exists(Window window) {
  if (!display() || window == None) return false;
  clearErrors();
  XWindowAttributes attributes;
  const Status status = XGetWindowAttributes(display_, window, &attributes);
  return syncOk() && status != 0;
}

Time X11Connection::serverTime() {
  if (!display()) return CurrentTime;
  // A zero-length append changes nothing but brings a PropertyNotify stamped with the time.
  const Atom stamp = atom("_CORVANE_TIMESTAMP");
  XChangeProperty(display_, timeWindow_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XSync(display_, False);
  XEvent event;
  for (int tries = 0; tries < 3; ++tries) {
    while (XCheckTypedWindowEvent(display_, timeWindow_, PropertyNotify, &event)) {
      if (event.xproperty.atom == stamp) return event.xproperty.time;
    }
    XSync(display_, False);
  }
  return CurrentTime;
}

}  // namespace corvane::x11
