#pragma once
// A Wayland compositor of the test's own, in a thread: it listens on a socket in a scratch
// folder and announces the globals it is given (by name; nothing can be bound), or, silent,
// accepts connections and never answers, as a compositor that stopped would.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

struct wl_display;
struct wl_interface;

namespace corvane::testing {

class FakeCompositor {
 public:
  explicit FakeCompositor(std::vector<std::string> globals, bool silent = false);
  ~FakeCompositor();
  FakeCompositor(const FakeCompositor&) = delete;
  FakeCompositor& operator=(const FakeCompositor&) = delete;

  // The socket's folder and name: XDG_RUNTIME_DIR and WAYLAND_DISPLAY for a client.
  const std::string& runtimeDir() const { return dir_; }
  std::string socketName() const { return "wayland-test"; }

 private:
  void serve();

  std::string dir_;
  int listening_ = -1;
  wl_display* display_ = nullptr;
  std::vector<wl_interface*> interfaces_;
  std::vector<std::string> names_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace corvane::testing
