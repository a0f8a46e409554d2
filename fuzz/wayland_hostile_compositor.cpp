// A hostile Wayland desktop of our own (tests/support/FakeCompositorWindows): the input is a
// script of windows with random titles and app ids (bytes that are not UTF-8 included) appearing,
// changing, left half-described and vanishing, of entries in sway's IPC tree that lack or garble
// their fields, and of an IPC that stops answering; between those, the window engine lists,
// selects, types, clicks and captures through the Wayland backend.
//
// Checked beyond the sanitizers: no window's data blinds the backend (a plain window opened at
// the end of every input is listed), and every call ends (libFuzzer's time-out).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/FakeCompositorWindows.hpp"
#include "base/ToolError.hpp"
#include "engine/Engine.hpp"
#include "platform/wayland/WaylandBackend.hpp"

namespace {

using namespace corvane;
using testing::FakeCompositorWindows;

// Reads the script: each call takes the next bytes, zeros once the input runs out.
class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Any bytes but NUL, which a Wayland string cannot hold.
  std::string text(std::size_t most) {
    std::string t;
    for (std::size_t n = byte() % (most + 1); n > 0 && !done(); --n) {
      const std::uint8_t b = byte();
      t += static_cast<char>(b == 0 ? 0xff : b);
    }
    return t;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

FakeCompositorWindows::Window windowFrom(Script& s) {
  static const char* const APPS[] = {"foot", "wev", "org.example.App", ""};
  FakeCompositorWindows::Window w;
  w.title = s.text(24);
  w.appId = s.byte() % 2 ? APPS[s.byte() % std::size(APPS)] : s.text(12);
  // A process that runs, or none the IPC can name.
  w.pid = s.byte() % 8 ? getpid() : (s.byte() % 2 ? -1 : 0);
  w.x = s.byte() * 4;
  w.y = s.byte() * 3;
  w.width = s.byte() % 3 ? s.byte() * 5 : 0;
  w.height = s.byte() % 3 ? s.byte() * 3 : 0;
  const std::uint8_t quirk = s.byte();
  w.quirk = quirk < 128 ? FakeCompositorWindows::TreeQuirk::none
                        : static_cast<FakeCompositorWindows::TreeQuirk>(quirk % 8);
  return w;
}

void compositorStep(Script& s, FakeCompositorWindows& compositor,
                    std::vector<std::uint64_t>& open) {
  switch (s.byte() % 6) {
    case 0:
    case 1: open.push_back(compositor.open(windowFrom(s), s.byte() % 8 != 0)); break;
    case 2:
      if (!open.empty())
        compositor.change(open[s.byte() % open.size()], windowFrom(s), s.byte() % 4 != 0);
      break;
    case 3:
      if (!open.empty()) {
        const std::size_t i = s.byte() % open.size();
        compositor.close(open[i]);
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      }
      break;
    case 4: compositor.setIpcSilent(s.byte() % 2 == 0); break;
    case 5: break;
  }
}

void engineStep(Script& s, Engine& engine) {
  try {
    const std::vector<ListedWindow> listed = engine.windows().scan("");
    if (listed.empty() || s.byte() % 2) return;
    engine.select(listed[s.byte() % listed.size()].entry);
    const WindowRef target = engine.target();
    switch (s.byte() % 3) {
      case 0:
        for (int n = s.byte() % 4; n > 0; --n) {
          engine.keys().typeChar(target->pid, s.byte() % 2 ? "a" : "\u00e9", Seconds{0});
        }
        engine.keys().releaseAllModifiers(target->pid);
        break;
      case 1: {
        Pointer& pointer = engine.pointer();
        const Delivery delivery = pointer.useGlobal(*target, "auto", "click_mouse");
        const WindowPoint at = pointer.windowPoint(*target, s.byte(), s.byte());
        const MouseButtonSpec& left = MOUSE_BUTTONS.at("left");
        pointer.postButton(*target, left.down, left, at.point, 1, delivery);
        pointer.postButton(*target, left.up, left, at.point, 1, delivery);
        break;
      }
      case 2: engine.capture().captureWindow(*target, std::nullopt); break;
    }
  } catch (const ToolError&) {
    // The windows come and go and the IPC may be silent: an answer that says so is fine.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FakeCompositorWindows compositor;
  Connection connection = wayland::connect({{"XDG_RUNTIME_DIR", compositor.runtimeDir()},
                                            {"WAYLAND_DISPLAY", compositor.socketName()},
                                            {"SWAYSOCK", compositor.swaySock()}},
                                           2.0);
  if (!connection.platform) {
    std::fprintf(stderr, "wayland_hostile_compositor: %s\n", connection.reason.c_str());
    std::abort();
  }
  Platform& platform = *connection.platform;
  Settings settings;
  settings.keyDelay = Seconds{0};
  settings.focusTimeout = Seconds{0.05};
  settings.focusSettle = Seconds{0};
  settings.chordApps.clear();
  std::vector<std::uint64_t> open;
  {
    Engine engine(platform, settings, [](std::string_view) {});
    Script s(data, size);
    while (!s.done()) {
      if (s.byte() % 4)
        compositorStep(s, compositor, open);
      else
        engineStep(s, engine);
    }
    // Whatever came before, a plain window is listed.
    compositor.setIpcSilent(false);
    FakeCompositorWindows::Window plain;
    plain.title = "plain window";
    plain.appId = "plain";
    plain.pid = getpid();
    compositor.open(plain);
    bool listed = false;
    if (!platform.missingDesktop()) {
      for (const ListedWindow& w : engine.windows().scan(""))
        listed = listed || w.entry->title == plain.title;
    }
    if (!listed) {
      std::fprintf(stderr, "wayland_hostile_compositor: a plain window is not listed\n");
      std::abort();
    }
  }
  return 0;
}
