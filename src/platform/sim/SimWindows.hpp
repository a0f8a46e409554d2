#pragma once
// The simulated desktop's apps and windows, and their stacking in one list: the window order
// runs front to back, and an app's own order is that list's windows of the app. Who is in
// front, which window is main or key, and what a focus request does are the world's rules
// (SimWorld.hpp); this holds the things those rules move.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/sim/SimPhone.hpp"
#include "platform/sim/SimScenario.hpp"

namespace corvane::sim {

using WindowSerial = std::uint64_t;

struct SimWindow {
  WindowSerial serial = 0;
  Pid pid = 0;
  WindowSpec spec{};
  bool mirror = false;
  bool mouseMode = false;
  std::optional<SimPhone> phone{};  // mirror windows show a phone
};

struct SimApp {
  AppSpec spec{};  // its `windows` stay empty: they live in SimWindows
  std::optional<WindowSerial> main{};
  // Focus requests a delayed app has not answered yet.
  std::optional<std::int64_t> answerAt{};  // nanoseconds
  bool pendingActivate = false;
  std::vector<WindowSerial> pendingRaise{};
  std::optional<WindowSerial> pendingMain{};
  // The activation chord as this app sees it.
  std::uint64_t heldFlags = 0;
  std::optional<WindowSerial> chordWindow{};  // the key mirror window when the chord was down
  bool chordSpoiled = false;  // another key or modifier joined in since all were last up
};

class SimWindows {
 public:
  // Where a new window goes: behind the app's windows (a scenario's start), or on top of them
  // and, when the app is in front, on top of everything.
  enum class Placement { behind, onTop, onTopOfAll };

  SimApp* app(Pid pid);
  const SimApp* app(Pid pid) const;
  SimWindow* window(WindowSerial serial);
  const SimWindow* window(WindowSerial serial) const;
  std::map<Pid, SimApp>& apps() { return apps_; }
  const std::map<Pid, SimApp>& apps() const { return apps_; }

  // An app without windows; none when its pid is taken.
  SimApp* addApp(const AppSpec& spec);
  WindowSerial addWindow(SimApp& app, const WindowSpec& spec, Placement placement);
  void removeWindow(WindowSerial serial);
  void removeApp(Pid pid);  // its windows must be gone

  // The app's windows, front to back.
  std::vector<WindowSerial> windowsOf(Pid pid) const;
  // A window of the app named by its id, else by its title.
  std::optional<WindowSerial> find(Pid pid, std::string_view ref) const;

  // The app's windows move above every other app's, in the app's own order.
  void bringToFront(Pid pid);
  // The window goes to the top of its app's windows, but never above the front app's windows
  // unless it is one of them.
  void raise(WindowSerial serial, std::optional<Pid> front);

  // Front to back, higher layers first.
  std::vector<WindowSerial> stackingOrder() const;

 private:
  std::map<Pid, SimApp> apps_;
  std::map<WindowSerial, SimWindow> windows_;
  std::vector<WindowSerial> order_{};  // front to back, all layers
  WindowSerial nextSerial_ = 1;
};

}  // namespace corvane::sim
