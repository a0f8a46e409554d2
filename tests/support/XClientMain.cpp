// A small X client for the tests: top-level windows with the properties real apps set, painted
// in known colours, logging the key and button events it receives.
//
//   corvane_x_client [--class NAME] [--instance NAME] [--no-pid | --pid N] [--type TYPE]
//                    [--photo] [--log FILE] [--ready FILE] --window TITLE X Y W H LEFT_RGB RIGHT_RGB ...
//
// --no-pid leaves _NET_WM_PID unset, as many X clients do; --pid claims another process's pid
// (or one that does not exist), as a lying client would; --type sets _NET_WM_WINDOW_TYPE to
// _NET_WM_WINDOW_TYPE_<TYPE> (DOCK, SPLASH, ...); --wm-state sets WM_STATE to normal itself, as
// a window manager without EWMH would; --photo paints every window with photo-like content
// (gradients with noise, which compress poorly) in place of the two colours.
//
// Each window is painted LEFT_RGB on its left half and RIGHT_RGB on its right half (hex
// "rrggbb"). Log lines: "key <keysym hex> <state hex> <typed hex> <keycode>" on KeyPress,
// "keyup ..." the same on KeyRelease (the keysym is the key's first group's, as core X reads it;
// typed is what XKB makes of the key in the event's group and modifiers), "button <n> press <x> <y>" and "button <n> release <x> <y>" (window
// points), "motion <x> <y>", and "focus in" / "focus out" as the keyboard focus comes and goes.
// The ready file appears once every window is mapped.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct WindowSpec {
  std::string title;
  int x, y, width, height;
  unsigned long left, right;
};

unsigned long rgb(const char* hex) { return std::strtoul(hex, nullptr, 16); }

// Gradients with up to 23 levels of noise a channel, in a pixmap the server repaints from.
Pixmap photoPixmap(Display* d, int width, int height) {
  const int screen = DefaultScreen(d);
  const Pixmap pixmap = XCreatePixmap(d, DefaultRootWindow(d), static_cast<unsigned>(width),
                                      static_cast<unsigned>(height),
                                      static_cast<unsigned>(DefaultDepth(d, screen)));
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)),
                               ZPixmap, 0, static_cast<char*>(std::malloc(std::size_t(width) * height * 4)),
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned noise = random() % 24;
      const unsigned r = (x * 255 / width + noise) & 0xff, g = (y * 255 / height + noise) & 0xff,
                     b = ((x + y) * 127 / (width + height) + noise * 2) & 0xff;
      XPutPixel(image, x, y, (r << 16) | (g << 8) | b);
    }
  }
  XPutImage(d, pixmap, DefaultGC(d, screen), image, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  XDestroyImage(image);
  return pixmap;
}

}  // namespace

int main(int argc, char** argv) {
  std::string className = "Test Client", instance = "testclient", logPath, readyPath;
  bool setPid = true;
  long pid = getpid();
  bool wmState = false;
  bool photo = false;
  std::string type;
  std::vector<WindowSpec> specs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--class" && i + 1 < argc) className = argv[++i];
    else if (a == "--instance" && i + 1 < argc) instance = argv[++i];
    else if (a == "--no-pid") setPid = false;
    else if (a == "--pid" && i + 1 < argc) pid = std::atol(argv[++i]);
    else if (a == "--wm-state") wmState = true;
    else if (a == "--photo") photo = true;
    else if (a == "--type" && i + 1 < argc) type = argv[++i];
    else if (a == "--log" && i + 1 < argc) logPath = argv[++i];
    else if (a == "--ready" && i + 1 < argc) readyPath = argv[++i];
    else if (a == "--window" && i + 7 < argc) {
      specs.push_back({argv[i + 1], std::atoi(argv[i + 2]), std::atoi(argv[i + 3]),
                       std::atoi(argv[i + 4]), std::atoi(argv[i + 5]), rgb(argv[i + 6]),
                       rgb(argv[i + 7])});
      i += 7;
    } else {
      std::fprintf(stderr, "corvane_x_client: bad argument %s\n", a.c_str());
      return 2;
    }
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  FILE* log = logPath.empty() ? nullptr : std::fopen(logPath.c_str(), "a");
  const Window root = DefaultRootWindow(d);
  const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom netWmPid = XInternAtom(d, "_NET_WM_PID", False);

  size_t mapped = 0;
  for (const WindowSpec& s : specs) {
    XSetWindowAttributes a{};
    a.background_pixel = s.left;
    a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   PointerMotionMask | FocusChangeMask | StructureNotifyMask;
    if (photo) a.background_pixmap = photoPixmap(d, s.width, s.height);
    const Window w = XCreateWindow(d, root, s.x, s.y, static_cast<unsigned>(s.width),
                                   static_cast<unsigned>(s.height), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, (photo ? CWBackPixmap : CWBackPixel) | CWEventMask, &a);
    if (!photo) {
      // The right half: a child window of the other colour, which passes its events up.
      XSetWindowAttributes c{};
      c.background_pixel = s.right;
      XCreateWindow(d, w, s.width / 2, 0, static_cast<unsigned>(s.width - s.width / 2),
                    static_cast<unsigned>(s.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel, &c);
      XMapSubwindows(d, w);
    }
    XStoreName(d, w, s.title.c_str());
    XChangeProperty(d, w, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(s.title.data()),
                    static_cast<int>(s.title.size()));
    if (setPid) {
      XChangeProperty(d, w, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (!type.empty()) {
      const Atom value = XInternAtom(d, ("_NET_WM_WINDOW_TYPE_" + type).c_str(), False);
      XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                      PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    }
    if (wmState) {
      const Atom state = XInternAtom(d, "WM_STATE", False);
      const long value[2] = {NormalState, None};
      XChangeProperty(d, w, state, state, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(value), 2);
    }
    XClassHint hint{instance.data(), className.data()};
    XSetClassHint(d, w, &hint);
    // The client area exactly where asked: the frame goes around it.
    XSizeHints size{};
    size.flags = USPosition | USSize | PWinGravity;
    size.x = s.x;
    size.y = s.y;
    size.width = s.width;
    size.height = s.height;
    size.win_gravity = StaticGravity;
    XSetWMNormalHints(d, w, &size);
    XWMHints wm{};
    wm.flags = InputHint;
    wm.input = True;
    XSetWMHints(d, w, &wm);
    XMapWindow(d, w);
  }
  XFlush(d);

  while (true) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify && ++mapped == specs.size() && !readyPath.empty()) {
      std::fclose(std::fopen(readyPath.c_str(), "w"));
    } else if (e.type == MappingNotify) {
      XRefreshKeyboardMapping(&e.xmapping);
    } else if ((e.type == KeyPress || e.type == KeyRelease) && log) {
      // The key's symbols read from the server as it is handled, not from Xlib's cache, which
      // may predate a mapping changed just before the press.
      int perCode = 0;
      KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(e.xkey.keycode), 1, &perCode);
      KeySym keysym = syms && perCode > 0 ? syms[0] : NoSymbol;
      if ((e.xkey.state & ShiftMask) && syms) {
        KeySym lower = NoSymbol, upper = NoSymbol;
        XConvertCase(keysym, &lower, &upper);
        keysym = perCode > 1 && syms[1] != NoSymbol ? syms[1] : upper;
      }
      if (syms) XFree(syms);
      KeySym typed = NoSymbol;
      if (XkbDescPtr xkb = XkbGetMap(d, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd)) {
        unsigned int consumed = 0;
        XkbTranslateKeyCode(xkb, static_cast<KeyCode>(e.xkey.keycode), e.xkey.state, &consumed, &typed);
        XkbFreeKeyboard(xkb, 0, True);
      }
      std::fprintf(log, "%s %lx %x %lx %u\n", e.type == KeyPress ? "key" : "keyup", keysym,
                   e.xkey.state, typed, e.xkey.keycode);
      std::fflush(log);
    } else if ((e.type == ButtonPress || e.type == ButtonRelease) && log) {
      std::fprintf(log, "button %u %s %d %d\n", e.xbutton.button,
                   e.type == ButtonPress ? "press" : "release", e.xbutton.x, e.xbutton.y);
      std::fflush(log);
    } else if (e.type == MotionNotify && log) {
      std::fprintf(log, "motion %d %d\n", e.xmotion.x, e.xmotion.y);
      std::fflush(log);
    } else if ((e.type == FocusIn || e.type == FocusOut) && log &&
               e.xfocus.detail != NotifyPointer && e.xfocus.detail != NotifyInferior) {
      std::fprintf(log, "focus %s\n", e.type == FocusIn ? "in" : "out");
      std::fflush(log);
    }
  }
}
