#include "XProbe.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace corvane::testing {
namespace {

// The windows the probe walks belong to other clients and may go at any moment; Xlib's own
// handler would end the test process for a window that went between two requests.
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XProbe::XProbe(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  XSetErrorHandler(ignoreError);
}

XProbe::~XProbe() {
  if (display_) XCloseDisplay(display_);
}

std::vector<int> XProbe::keysDown() {
  std::vector<int> down;
  if (!display_) return down;
  char keys[32] = {};
  XQueryKeymap(display_, keys);
  for (int code = 0; code < 256; ++code) {
    if (keys[code / 8] & (1 << (code % 8))) down.push_back(code);
  }
  return down;
}

unsigned int XProbe::buttonsDown() {
  if (!display_) return 0;
  Window root = None, child = None;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y,
                &mask);
  return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

std::vector<KeySym> XProbe::keymap() {
  if (!display_) return {};
  int minCode = 0, maxCode = 0, perCode = 0;
  XDisplayKeycodes(display_, &minCode, &maxCode);
  KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(minCode),
                                     maxCode - minCode + 1, &perCode);
  std::vector<KeySym> map(syms, syms + (maxCode - minCode + 1) * perCode);
  XFree(syms);
  return map;
}

std::optional<Window> XProbe::search(Window under, const std::string& title, int depth) {
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, under, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display_, children[i], &name) && name) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (!found && depth > 0) found = search(children[i], title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

std::optional<Window> XProbe::windowTitled(const std::string& title) {
  if (!display_) return std::nullopt;
  // The client window sits at most two levels down: in the window manager's frame.
  return search(DefaultRootWindow(display_), title, 2);
}

void XProbe::unmap(Window window) {
  XUnmapWindow(display_, window);
  XSync(display_, False);
}

void XProbe::activate(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // from a pager: the window manager obeys at once
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_, False);
}

void XProbe::keepAbove(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // add
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_ABOVE", False));
  event.xclient.data.l[3] = 2;  // from a pager
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_, False);
}

bool XProbe::keptAbove(Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom above = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
  if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_STATE", False), 0, 64,
                         False, XA_ATOM, &type, &format, &count, &after, &data) != Success) {
    return false;
  }
  bool found = false;
  if (data && format == 32) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == above;
  }
  if (data) XFree(data);
  return found;
}

}  // namespace corvane::testing
