#pragma once
// A Wayland compositor of the tests' own with windows in it, in a thread: it offers every global
// the backend binds (accepting each request and doing nothing with it but what is said below),
// lists its windows through foreign-toplevel, activates them when asked, fails every screen copy,
// and answers a sway IPC socket's GET_TREE and GET_OUTPUTS from the same windows. The windows
// are the caller's to add, change and close; what they say may be anything, bytes that are not
// UTF-8 and entries the IPC cannot place included.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct wl_client;
struct wl_display;
struct wl_event_source;
struct wl_interface;
struct wl_message;
struct wl_resource;
union wl_argument;

namespace corvane::testing {

class FakeCompositorWindows {
 public:
  // How a window's entry in the IPC's tree goes wrong.
  enum class TreeQuirk : std::uint8_t {
    none,
    noRect,       // without its rectangles
    badRect,      // rectangles of strings
    stringPid,    // the pid as text
    nullTitle,    // a null name
    notAnObject,  // the node is a number
    badChildren,  // its nodes are an object
    absent,       // not in the tree at all
  };
  struct Window {
    std::string title;
    std::string appId;
    int pid = 0;
    int x = 0, y = 0, width = 100, height = 100;
    TreeQuirk quirk = TreeQuirk::none;
  };

  FakeCompositorWindows();
  ~FakeCompositorWindows();
  FakeCompositorWindows(const FakeCompositorWindows&) = delete;
  FakeCompositorWindows& operator=(const FakeCompositorWindows&) = delete;

  // XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK for a client.
  const std::string& runtimeDir() const { return dir_; }
  std::string socketName() const { return "wayland-test"; }
  std::string swaySock() const { return dir_ + "/sway-ipc.sock"; }

  // A new window (listed at once unless `described` is false: then its first done event is
  // held back); its number.
  std::uint64_t open(const Window& window, bool described = true);
  // Another title, app id, place or quirk; `done` false leaves the change pending.
  void change(std::uint64_t id, const Window& window, bool done = true);
  void close(std::uint64_t id);
  // The IPC answers nothing (the connection is closed at once) while this is set.
  void setIpcSilent(bool silent);
  // Every virtual pointer request as "motion_absolute x y", "button b state", ...
  std::vector<std::string> pointerRequests();

 private:
  struct Shown;
  struct Global;
  // Runs `work` on the compositor's thread and waits for it.
  void run(const std::function<void()>& work);
  void serve();
  void sendWindow(const Shown& shown, wl_resource* handle, bool done);
  void announce(Shown& shown, wl_resource* manager);
  void activate(wl_resource* handle);
  void forget(wl_resource* resource);
  std::string tree() const;
  static wl_resource* made(wl_client* client, const wl_interface* interface, int version,
                           std::uint32_t id, FakeCompositorWindows* self);
  static void destroyed(wl_resource* resource);
  static int onIpc(int fd, std::uint32_t mask, void* self);
  static int onWork(int fd, std::uint32_t mask, void* self);
  static int dispatch(const void*, void* target, std::uint32_t opcode, const wl_message* message,
                      wl_argument* args);
  static void bindGlobal(wl_client* client, void* data, std::uint32_t version, std::uint32_t id);

  std::string dir_;
  wl_display* display_ = nullptr;
  int ipcListening_ = -1;
  int wake_ = -1;
  wl_event_source* ipcSource_ = nullptr;
  wl_event_source* wakeSource_ = nullptr;
  std::vector<std::unique_ptr<Global>> globals_;
  std::vector<std::unique_ptr<Shown>> windows_;
  std::vector<wl_resource*> managers_;
  std::uint64_t nextId_ = 1;
  bool ipcSilent_ = false;
  std::vector<std::string> pointerRequests_;
  std::mutex mutex_;
  std::function<void()> work_;
  bool workDone_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace corvane::testing
