#include "X11Desktop.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Eventually.hpp"

namespace corvane::testing {
namespace {

std::string hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", rgb & 0xffffff);
  return text;
}

}  // namespace

X11Desktop::X11Desktop() {
  if (!session_.available()) return;
  probe_.emplace(session_.display());
  keymapBefore_ = probe_->keymap();
  scratch_ = std::filesystem::temp_directory_path() /
             ("cvmcp-x11-desktop-" + std::to_string(getpid()) + "-" + session_.display().substr(1));
  std::filesystem::create_directories(scratch_);
}

X11Desktop::~X11Desktop() {
  probe_.reset();
  std::error_code ignored;
  if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ignored);
}

std::map<std::string, std::optional<std::string>> X11Desktop::serverEnvironment() const {
  return {{"CORVANE_MCP_PLATFORM", "x11"}, {"DISPLAY", session_.display()}};
}

std::optional<LoggingWindow> X11Desktop::startLoggingWindow(const std::string& title,
                                                            std::uint32_t rgb, Rect frame) {
  if (!running()) return std::nullopt;
  LoggingWindow window{title, title, -1, rgb, frame, (scratch_ / (title + ".log")).string()};
  const std::string ready = (scratch_ / (title + ".ready")).string();
  std::filesystem::remove(ready);
  window.pid = session_.spawn({xClientPath(), "--class", title, "--log", window.log, "--ready", ready,
                               "--window", title, std::to_string(frame.x), std::to_string(frame.y),
                               std::to_string(frame.width), std::to_string(frame.height), hex(rgb),
                               hex(rgb)});
  if (window.pid < 0 || !eventually(10, [&] { return std::filesystem::exists(ready); })) return std::nullopt;
  return window;
}

Received X11Desktop::received(const LoggingWindow& window) {
  Received r;
  std::ifstream in(window.log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "key" || kind == "keyup") {
      std::string keysym, state;
      fields >> keysym >> state;
      r.keys.push_back({kind == "key", static_cast<std::uint32_t>(std::stoul(keysym, nullptr, 16)),
                        static_cast<std::uint32_t>(std::stoul(state, nullptr, 16))});
    } else if (kind == "button") {
      int button = 0, x = 0, y = 0;
      std::string what;
      fields >> button >> what >> x >> y;
      const bool pressed = what == "press";
      // Buttons 4 to 7 are the wheel's clicks, counted on the press.
      if (button >= 4 && button <= 7) {
        if (pressed) (button <= 5 ? r.wheelUp : r.wheelLeft) += button % 2 == 0 ? 1 : -1;
      } else {
        r.buttons.push_back({button, pressed, x, y});
      }
      r.lastPointer = {x, y};
    } else if (kind == "motion") {
      int x = 0, y = 0;
      fields >> x >> y;
      r.lastPointer = {x, y};
    } else if (kind == "focus") {
      std::string what;
      fields >> what;
      r.focused = what == "in";
      r.focusGained += r.focused;
    }
  }
  return r;
}

bool X11Desktop::exists(const LoggingWindow& window) {
  return probe_ && probe_->windowTitled(window.title).has_value();
}

void X11Desktop::close(const LoggingWindow& window) { session_.kill(window.pid); }

void X11Desktop::hide(const LoggingWindow& window) {
  if (const auto w = probe_->windowTitled(window.title)) probe_->unmap(*w);
}

void X11Desktop::focus(const LoggingWindow& window) {
  if (const auto w = probe_->windowTitled(window.title)) probe_->activate(*w);
}

std::optional<Rect> X11Desktop::keepAbove(const LoggingWindow& below, const LoggingWindow& above) {
  const auto w = probe_ ? probe_->windowTitled(above.title) : std::nullopt;
  if (!w) return std::nullopt;
  probe_->keepAbove(*w);
  if (!eventually(5, [&] { return probe_->keptAbove(*w); })) return std::nullopt;
  return below.frame;
}

void X11Desktop::restartWindowManager() { session_.spawn({"openbox", "--restart"}); }

void X11Desktop::kill() {
  probe_.reset();  // Xlib would end the test with its connection
  session_.killServer();
}

std::optional<std::string> X11Desktop::stillHeld() {
  XProbe after(session_.display());
  if (!after.connected()) return "the X server cannot be reached to look";
  eventually(3, [&] { return after.keysDown().empty() && after.buttonsDown() == 0; });
  std::string held;
  if (!after.keysDown().empty()) held += "key code " + std::to_string(after.keysDown().front()) + " is down; ";
  if (after.buttonsDown() != 0) held += "button mask " + std::to_string(after.buttonsDown()) + " is down; ";
  if (after.keymap() != keymapBefore_) held += "the keymap was left changed; ";
  return held;
}

}  // namespace corvane::testing
