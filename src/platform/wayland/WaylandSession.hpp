#pragma once
// One connection to the compositor with everything bound on it: the seat, shared memory, the
// outputs, the window list, this session's keyboard and pointer, and screencopy. Made whole or
// not at all; dropped whole when the compositor is lost, and made anew when it answers again.

#include <memory>
#include <string>

#include "platform/wayland/WaylandConnection.hpp"
#include "platform/wayland/WaylandKeyboard.hpp"
#include "platform/wayland/WaylandOutputs.hpp"
#include "platform/wayland/WaylandPointer.hpp"
#include "platform/wayland/WaylandToplevels.hpp"

struct wl_seat;
struct wl_shm;
struct zwlr_screencopy_manager_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwlr_virtual_pointer_manager_v1;

namespace corvane::wayland {

class WaylandSession {
 public:
  // Binds what the backend needs on `connection`, whose compositor offers every required
  // global, and reads the outputs and windows it reports at once. Null with the reason when
  // that fails.
  static std::unique_ptr<WaylandSession> open(std::unique_ptr<WaylandConnection> connection,
                                              std::string& reason);
  ~WaylandSession();
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  WaylandConnection& connection() { return *connection_; }
  wl_seat* seat() const { return seat_; }
  wl_shm* shm() const { return shm_; }
  zwlr_screencopy_manager_v1* screencopy() const { return screencopy_; }
  WaylandOutputs& outputs() { return *outputs_; }
  WaylandToplevels& toplevels() { return *toplevels_; }
  WaylandKeyboard& keyboard() { return *keyboard_; }
  WaylandPointer& pointer() { return *pointer_; }

 private:
  explicit WaylandSession(std::unique_ptr<WaylandConnection> connection);

  // Declared first, so it is dropped last: every object below lives on it.
  std::unique_ptr<WaylandConnection> connection_;
  wl_seat* seat_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_screencopy_manager_v1* screencopy_ = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboardManager_ = nullptr;
  zwlr_virtual_pointer_manager_v1* pointerManager_ = nullptr;
  std::unique_ptr<WaylandOutputs> outputs_;
  std::unique_ptr<WaylandToplevels> toplevels_;
  std::unique_ptr<WaylandKeyboard> keyboard_;
  std::unique_ptr<WaylandPointer> pointer_;
};

}  // namespace corvane::wayland
