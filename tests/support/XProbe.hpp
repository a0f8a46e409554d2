#pragma once
// The test's own view of an X desktop it started: which keys and buttons are down, the keymap,
// windows found by title, and the faults a test makes happen to a window (unmapping it, another
// window taking the focus as a pager would ask).

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane::testing {

class XProbe {
 public:
  explicit XProbe(const std::string& display);
  ~XProbe();
  XProbe(const XProbe&) = delete;
  XProbe& operator=(const XProbe&) = delete;

  bool connected() const { return display_ != nullptr; }
  // The key codes the server has down now.
  std::vector<int> keysDown();
  // The pointer buttons down now (the Button1Mask ... Button5Mask bits).
  unsigned int buttonsDown();
  // The whole keyboard mapping, every key code's keysyms.
  std::vector<KeySym> keymap();
  // A top-level client window with this WM_NAME (under the window manager's frames too).
  std::optional<Window> windowTitled(const std::string& title);
  void unmap(Window window);
  // Asks the window manager to activate `window`, as a pager or a task bar does.
  void activate(Window window);
  // Asks the window manager to keep `window` above the others (wmctrl -b add,above).
  void keepAbove(Window window);
  // Whether the window manager says `window` is kept above.
  bool keptAbove(Window window);

 private:
  std::optional<Window> search(Window under, const std::string& title, int depth);

  Display* display_ = nullptr;
};

}  // namespace corvane::testing
