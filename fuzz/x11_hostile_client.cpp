// A hostile X client beside the server on a private Xvfb: the input is a script of windows with
// random properties appearing, changing and vanishing, a root client list full of made-up ids,
// and, between those, the window engine listing, selecting and typing through the X11 backend.
//
// Checked beyond the sanitizers: nothing another client does loses the backend's connection
// (the desktop is still there at the end of every input), and every call ends (libFuzzer's
// time-out). Without Xvfb the target does nothing.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "mcp/Tool.hpp"
#include "platform/x11/X11Backend.hpp"

namespace {

using namespace corvane;

pid_t xvfb = -1;
Display* hostile = nullptr;
// Kept to the end of the process and never destroyed: at exit the X server is gone first, and
// the backend's own statics may be before it (the server itself ends with _exit).
Platform* platform = nullptr;
std::vector<Window> windows;  // the hostile client's, alive

void stopXvfb() {
  if (xvfb > 0) {
    kill(xvfb, SIGKILL);
    waitpid(xvfb, nullptr, 0);
  }
}

// Starts Xvfb on a display number it picks itself; the display name, or empty.
std::string startXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return "";
  xvfb = fork();
  if (xvfb == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    stopXvfb();
    xvfb = -1;
    return "";
  }
  std::atexit(stopXvfb);
  return ":" + number;
}

// Reads the script: each call takes the next bytes, zeros once the input runs out.
class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | byte();
    return w;
  }
  std::string text(std::size_t most) {
    std::string t;
    for (std::size_t n = byte() % (most + 1); n > 0 && !done(); --n) t += static_cast<char>(byte());
    return t;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

Atom atomFrom(Script& s) {
  static const char* const NAMES[] = {
      "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DIALOG",
      "UTF8_STRING", "STRING", "COMPOUND_TEXT", "CARDINAL", "WINDOW", "ATOM", "WM_STATE"};
  const std::uint8_t pick = s.byte();
  if (pick < 200) return XInternAtom(hostile, NAMES[pick % std::size(NAMES)], False);
  return static_cast<Atom>(s.word() % 400);  // maybe no atom at all
}

// A property of any type and format with whatever bytes follow.
void setProperty(Script& s, Window w, const char* name) {
  const Atom type = atomFrom(s);
  const int format = s.byte() % 2 ? 8 : 32;
  std::string bytes = s.text(64);
  bytes.resize((bytes.size() + 3) / 4 * 4);
  const int items = format == 8 ? static_cast<int>(bytes.size()) : static_cast<int>(bytes.size() / 4);
  // Xlib takes 32-bit items as longs.
  std::vector<long> longs(bytes.size() / 4);
  for (std::size_t i = 0; i < longs.size(); ++i) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<std::uint8_t>(bytes[4 * i + k]);
    longs[i] = static_cast<long>(value);
  }
  const unsigned char* data = format == 8 ? reinterpret_cast<const unsigned char*>(bytes.data())
                                          : reinterpret_cast<const unsigned char*>(longs.data());
  XChangeProperty(hostile, w, XInternAtom(hostile, name, False), type, format, PropModeReplace,
                  data, items);
}

void hostileStep(Script& s) {
  static const char* const PROPERTIES[] = {"WM_NAME", "_NET_WM_NAME", "_NET_WM_PID",
                                           "WM_CLASS", "WM_STATE", "_NET_WM_WINDOW_TYPE"};
  const Window root = DefaultRootWindow(hostile);
  switch (s.byte() % 6) {
    case 0: {
      const Window w = XCreateSimpleWindow(hostile, root, s.byte(), s.byte(), s.byte() % 200 + 1,
                                           s.byte() % 200 + 1, 0, 0, 0xffffff);
      for (int n = s.byte() % 4; n > 0; --n) setProperty(s, w, PROPERTIES[s.byte() % 6]);
      if (s.byte() % 2) XMapWindow(hostile, w);
      windows.push_back(w);
      break;
    }
    case 1:
      if (!windows.empty()) {
        const std::size_t i = s.byte() % windows.size();
        XDestroyWindow(hostile, windows[i]);
        windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(i));
      }
      break;
    case 2:
      if (!windows.empty()) {
        const Window w = windows[s.byte() % windows.size()];
        if (s.byte() % 2) XUnmapWindow(hostile, w);
        else XMapWindow(hostile, w);
      }
      break;
    case 3:
      if (!windows.empty()) setProperty(s, windows[s.byte() % windows.size()], PROPERTIES[s.byte() % 6]);
      break;
    case 4: {
      // A client list of made-up ids, some of them real, and maybe a manager that is not there.
      std::vector<long> ids(s.byte() % 64);
      for (long& id : ids) {
        id = !windows.empty() && s.byte() % 2 ? static_cast<long>(windows[s.byte() % windows.size()])
                                              : static_cast<long>(s.word());
      }
      const char* list = s.byte() % 2 ? "_NET_CLIENT_LIST_STACKING" : "_NET_CLIENT_LIST";
      XChangeProperty(hostile, root, XInternAtom(hostile, list, False), XA_WINDOW, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(ids.data()),
                      static_cast<int>(ids.size()));
      if (s.byte() % 4 == 0) {
        const long manager = static_cast<long>(s.word());
        XChangeProperty(hostile, root, XInternAtom(hostile, "_NET_SUPPORTING_WM_CHECK", False),
                        XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&manager), 1);
      }
      break;
    }
    case 5:
      XDeleteProperty(hostile, root, XInternAtom(hostile, "_NET_CLIENT_LIST_STACKING", False));
      XDeleteProperty(hostile, root, XInternAtom(hostile, "_NET_CLIENT_LIST", False));
      XDeleteProperty(hostile, root, XInternAtom(hostile, "_NET_SUPPORTING_WM_CHECK", False));
      break;
  }
  // Sometimes the server sees it before the engine looks, sometimes not.
  if (s.byte() % 2) XSync(hostile, False);
  else XFlush(hostile);
}

void engineStep(Script& s, Engine& engine) {
  try {
    const std::vector<ListedWindow> listed = engine.windows().scan("");
    if (listed.empty() || s.byte() % 2) return;
    engine.select(listed[s.byte() % listed.size()].entry);
    const WindowRef target = engine.target();
    // A key of the keymap, or a character that needs a lent key code.
    for (int n = s.byte() % 4; n > 0; --n) engine.keys().typeChar(target->pid, s.byte() % 2 ? "a" : "\u00e9", Seconds{0});
    engine.keys().releaseAllModifiers(target->pid);
  } catch (const ToolError&) {
    // The hostile client's windows come and go: an answer that says so is fine.
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string display = startXvfb();
  if (display.empty()) return 0;
  hostile = XOpenDisplay(display.c_str());
  Connection connection = x11::connect({{"DISPLAY", display}}, 2.0);
  platform = connection.platform.release();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!platform || !hostile) return 0;
  Settings settings;
  settings.keyDelay = Seconds{0};
  settings.focusTimeout = Seconds{0.05};
  settings.focusSettle = Seconds{0};
  settings.chordApps.clear();
  Engine engine(*platform, settings, [](std::string_view) {});
  Script s(data, size);
  while (!s.done()) {
    if (s.byte() % 4) hostileStep(s);
    else engineStep(s, engine);
  }
  // A lost connection is reconnected to by missingDesktop(); the generation tells.
  if (platform->missingDesktop() || platform->desktopGeneration() != 0) {
    std::fprintf(stderr, "x11_hostile_client: the connection to the X server was lost\n");
    std::abort();
  }
  for (const Window w : windows) XDestroyWindow(hostile, w);
  windows.clear();
  XSync(hostile, False);
  return 0;
}
