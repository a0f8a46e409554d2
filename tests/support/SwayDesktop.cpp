#include "SwayDesktop.hpp"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "Eventually.hpp"
#include "json/Json.hpp"
#include "text/Unicode.hpp"

namespace corvane::testing {
namespace {

// The number after the last `label` in `line`, as text; empty when the label is not there.
std::string after(const std::string& line, const std::string& label) {
  const size_t at = line.rfind(label);
  if (at == std::string::npos) return "";
  const size_t start = at + label.size();
  size_t end = start;
  // Decimal and hexadecimal numbers, negative or with a fraction.
  while (end < line.size() &&
         (std::isxdigit(static_cast<unsigned char>(line[end])) || line[end] == '-' || line[end] == '.')) {
    ++end;
  }
  return line.substr(start, end - start);
}

int number(const std::string& text) { return text.empty() ? 0 : static_cast<int>(std::stod(text)); }

// The window point of "x, y: 50.000000, 40.000000".
std::pair<int, int> point(const std::string& line) {
  const size_t at = line.find("x, y: ");
  int x = 0, y = 0;
  double fx = 0, fy = 0;
  if (at != std::string::npos && std::sscanf(line.c_str() + at, "x, y: %lf, %lf", &fx, &fy) == 2) {
    x = static_cast<int>(fx);
    y = static_cast<int>(fy);
  }
  return {x, y};
}

}  // namespace

std::map<std::string, std::optional<std::string>> SwayDesktop::serverEnvironment() const {
  // The server runs as root, which may use the socket of sway's user; the clients run as that user.
  return {{"CORVANE_MCP_PLATFORM", "wayland"},
          {"DISPLAY", std::nullopt},
          {"XDG_RUNTIME_DIR", sway_.runtimeDir()},
          {"WAYLAND_DISPLAY", sway_.waylandDisplay()},
          {"SWAYSOCK", sway_.swaySock()}};
}

std::vector<std::string> SwayDesktop::serverCommandAsDesktopUser(const std::string& binary) {
  const std::filesystem::path copy = std::filesystem::path(sway_.home()) / "corvane-mcp";
  std::filesystem::copy_file(binary, copy, std::filesystem::copy_options::overwrite_existing);
  if (chown(copy.c_str(), sway_.uid(), sway_.gid()) != 0) return {};
  std::vector<std::string> argv{copy.string()};
  if (getuid() == 0) {
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(sway_.uid()),
                               "--regid=" + std::to_string(sway_.gid()), "--clear-groups"});
  }
  return argv;
}

std::optional<JSON> SwayDesktop::nodeOf(pid_t pid) { return sway_.nodeOf(pid); }

std::optional<Rect> SwayDesktop::rectOf(pid_t pid) {
  const auto node = nodeOf(pid);
  if (!node) return std::nullopt;
  const JSON* rect = node->find("rect");
  const auto at = [&](const char* name) { return static_cast<int>(rect->find(name)->asNumber()); };
  return Rect{at("x"), at("y"), at("width"), at("height")};
}

bool SwayDesktop::place(pid_t pid, Rect frame) {
  const std::string command = "[pid=" + std::to_string(pid) + "] floating enable, resize set " +
                              std::to_string(frame.width) + " " + std::to_string(frame.height) +
                              ", move position " + std::to_string(frame.x) + " " + std::to_string(frame.y);
  // A window in the tree may not have taken its first size yet, which then undoes the move:
  // the command is sent again until the window is where it was asked to be.
  auto sent = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  return eventually(15, [&] {
    const auto rect = rectOf(pid);
    if (!rect) return false;
    if (rect->x == frame.x && rect->y == frame.y && rect->width == frame.width &&
        rect->height == frame.height) {
      return true;
    }
    if (std::chrono::steady_clock::now() - sent >= std::chrono::milliseconds(500)) {
      sway_.swaymsg({command});
      sent = std::chrono::steady_clock::now();
    }
    return false;
  });
}

std::optional<LoggingWindow> SwayDesktop::startLoggingWindow(const std::string& title, std::uint32_t,
                                                             Rect frame) {
  if (!running()) return std::nullopt;
  // In sway's home, which its user may write.
  LoggingWindow window{"wev", "wev", -1, 0xeeeeee, frame, sway_.home() + "/" + title + ".log"};
  window.pid = sway_.spawn({"stdbuf", "-oL", "wev"}, {{"LANG", "C.UTF-8"}}, window.log);
  if (window.pid < 0 || !place(window.pid, frame)) return std::nullopt;
  windows_.push_back(window);
  return window;
}

std::optional<LoggingWindow> SwayDesktop::startPaintedWindow(const std::string& title, std::uint32_t rgb,
                                                             Rect frame) {
  if (!running()) return std::nullopt;
  char hex[8];
  std::snprintf(hex, sizeof hex, "%06x", rgb & 0xffffff);
  LoggingWindow window{title, "foot", -1, rgb, frame, sway_.home() + "/foot.log"};
  window.pid = sway_.spawn({"foot", "--title", title, "-o", std::string("colors.background=") + hex,
                            "-o", std::string("cursor.color=") + hex + " " + hex, "cat"},
                           {{"LANG", "C.UTF-8"}}, window.log);
  if (window.pid < 0 || !place(window.pid, frame)) return std::nullopt;
  return window;
}

std::optional<Rect> SwayDesktop::keepAbove(const LoggingWindow& below, const LoggingWindow& above) {
  if (!rectOf(above.pid)) return std::nullopt;
  sway_.swaymsg({"[pid=" + std::to_string(below.pid) + "] floating disable"});
  std::optional<Rect> content;
  eventually(5, [&] {
    const auto node = nodeOf(below.pid);
    if (!node || node->find("type")->asString() != "con") return false;
    const JSON* rect = node->find("rect");
    const JSON* inner = node->find("window_rect");
    const auto at = [](const JSON* r, const char* name) { return static_cast<int>(r->find(name)->asNumber()); };
    content = Rect{at(rect, "x") + at(inner, "x"), at(rect, "y") + at(inner, "y"), at(inner, "width"),
                   at(inner, "height")};
    return content->width > above.frame.width;
  });
  return content;
}

bool SwayDesktop::hasFocus(const LoggingWindow& window) {
  const auto node = nodeOf(window.pid);
  const JSON* focused = node ? node->find("focused") : nullptr;
  return focused && focused->asBool();
}

Received SwayDesktop::received(const LoggingWindow& window) {
  Received r;
  std::ifstream in(window.log);
  // wev logs an event for every wl_keyboard and wl_pointer it holds (it takes new ones whenever
  // the seat's capabilities change), all with the event's one serial: each serial counts once.
  std::set<std::string> serials;
  std::uint32_t modifiers = 0;
  std::string pending;  // a key line, whose keysym is on the next line
  for (std::string line; std::getline(in, line);) {
    if (!pending.empty()) {
      const size_t open = line.find('(');
      if (line.find("sym:") != std::string::npos && open != std::string::npos) {
        r.keys.push_back({after(pending, "state: ") == "1",
                          static_cast<std::uint32_t>(std::stoul(line.substr(open + 1))), modifiers});
      }
      pending.clear();
      continue;
    }
    if (line.find("wl_keyboard] key: ") != std::string::npos) {
      if (serials.insert("k" + after(line, "serial: ")).second) pending = line;
    } else if (line.find("depressed: ") != std::string::npos) {
      modifiers = static_cast<std::uint32_t>(std::stoul(after(line, "depressed: "), nullptr, 16));
    } else if (line.find("wl_keyboard] enter: ") != std::string::npos) {
      if (serials.insert("e" + after(line, "serial: ")).second) ++r.focusGained;
      r.focused = true;
    } else if (line.find("wl_keyboard] leave: ") != std::string::npos) {
      r.focused = false;
    } else if (line.find("wl_pointer] enter: ") != std::string::npos ||
               line.find("wl_pointer] motion: ") != std::string::npos) {
      r.lastPointer = point(line);
    } else if (line.find("wl_pointer] button: ") != std::string::npos) {
      if (!serials.insert("b" + after(line, "serial: ")).second) continue;
      const int code = number(after(line, "button: "));
      const int button = code == 272 ? 1 : code == 273 ? 3 : code == 274 ? 2 : code;
      const auto [x, y] = r.lastPointer.value_or(std::pair{-1, -1});
      r.buttons.push_back({button, after(line, "state: ") == "1", x, y});
    } else if (line.find("discrete: ") != std::string::npos) {
      // Negative on Wayland's axes is up and left.
      const int clicks = number(after(line, "discrete: "));
      (after(line, "axis: ") == "0" ? r.wheelUp : r.wheelLeft) -= clicks;
    }
  }
  return r;
}

bool SwayDesktop::exists(const LoggingWindow& window) { return rectOf(window.pid).has_value(); }

void SwayDesktop::close(const LoggingWindow& window) {
  goneOrHidden_.insert(window.pid);
  sway_.kill(window.pid);
}

void SwayDesktop::hide(const LoggingWindow& window) {
  goneOrHidden_.insert(window.pid);
  sway_.swaymsg({"[pid=" + std::to_string(window.pid) + "] move scratchpad"});
}

void SwayDesktop::focus(const LoggingWindow& window) {
  sway_.swaymsg({"[pid=" + std::to_string(window.pid) + "] focus"});
}

void SwayDesktop::stop() { ::kill(sway_.compositorPid(), SIGSTOP); }

void SwayDesktop::resume() { ::kill(sway_.compositorPid(), SIGCONT); }

std::optional<std::string> SwayDesktop::cannot(Fault fault) const {
  if (fault == Fault::managerRestarted) {
    return "sway is the window manager and the compositor in one: restarting it is the desktop killed";
  }
  return std::nullopt;
}

// A release goes where the focus (a button's: the window it was pressed in) is when sway reads
// it, so it is seen only while the window is still shown; a window that closes or hides takes
// its keys' releases with it.
std::optional<std::string> SwayDesktop::stillHeld() {
  if (!goneOrHidden_.empty()) return std::nullopt;
  std::string held;
  eventually(3, [&] {
    size_t pressed = 0, released = 0;
    held.clear();
    for (const LoggingWindow& window : windows_) {
      const Received r = received(window);
      pressed += r.keysPressed();
      released += r.keysReleased();
      if (r.buttonsPressed() != r.buttonsReleased()) {
        held += std::to_string(r.buttonsPressed()) + " button presses and " +
                std::to_string(r.buttonsReleased()) + " releases in " + window.log + "; ";
      }
    }
    if (pressed != released) {
      held += std::to_string(pressed) + " key presses and " + std::to_string(released) + " releases; ";
    }
    return held.empty();
  });
  return held;
}

std::string SwayDesktop::lostWords() const {
  return "the Wayland compositor at WAYLAND_DISPLAY=" + sway_.waylandDisplay();
}

bool SwayDesktop::setScale(int scale) {
  return sway_.swaymsg({"output HEADLESS-1 scale " + std::to_string(scale)}).has_value();
}

}  // namespace corvane::testing
