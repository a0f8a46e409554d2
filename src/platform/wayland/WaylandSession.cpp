#include "platform/wayland/WaylandSession.hpp"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace corvane::wayland {

WaylandSession::WaylandSession(std::unique_ptr<WaylandConnection> connection)
    : connection_(std::move(connection)) {}

std::unique_ptr<WaylandSession> WaylandSession::open(std::unique_ptr<WaylandConnection> connection,
                                                     std::string& reason) {
  std::unique_ptr<WaylandSession> session(new WaylandSession(std::move(connection)));
  WaylandConnection& c = *session->connection_;
  // The first global of each interface: one seat is the seat input goes to.
  const auto bind = [&](const char* interface, const wl_interface* type, std::uint32_t most,
                        auto*& proxy) {
    for (const auto& global : c.announced()) {
      if (proxy || global.interface != interface) continue;
      proxy = static_cast<std::remove_reference_t<decltype(proxy)>>(
          c.bind(global.name, type, std::min(global.version, most)));
    }
  };
  bind("wl_seat", &wl_seat_interface, 1, session->seat_);
  bind("wl_shm", &wl_shm_interface, 1, session->shm_);
  bind("zwlr_screencopy_manager_v1", &zwlr_screencopy_manager_v1_interface, 3, session->screencopy_);
  bind("zwp_virtual_keyboard_manager_v1", &zwp_virtual_keyboard_manager_v1_interface, 1,
       session->keyboardManager_);
  bind("zwlr_virtual_pointer_manager_v1", &zwlr_virtual_pointer_manager_v1_interface, 2,
       session->pointerManager_);
  for (const auto& global : c.announced()) {
    if (global.interface == "zwlr_foreign_toplevel_manager_v1" && !session->toplevels_) {
      session->toplevels_ = std::make_unique<WaylandToplevels>(c, global.name, global.version);
    }
  }
  if (!session->seat_ || !session->shm_ || !session->screencopy_ || !session->keyboardManager_ ||
      !session->pointerManager_ || !session->toplevels_) {
    reason = "the compositor at WAYLAND_DISPLAY=" + c.name() + " lost a global while it was bound";
    return nullptr;
  }
  session->outputs_ = std::make_unique<WaylandOutputs>(c);
  session->keyboard_ =
      std::make_unique<WaylandKeyboard>(c, session->keyboardManager_, session->seat_);
  session->pointer_ = std::make_unique<WaylandPointer>(session->pointerManager_, session->seat_);
  // Two round trips: the bound globals announce their objects (outputs, windows), whose own
  // first descriptions follow.
  if (!c.roundTrip() || !c.roundTrip()) {
    const std::string at = "the compositor at WAYLAND_DISPLAY=" + c.name();
    const int error = c.error();
    // A protocol error, or an event libwayland could not read: the compositor broke the
    // protocol over what we asked of it.
    if (error == EPROTO || error == EINVAL) reason = at + " refused the backend's requests (a protocol error)";
    else if (error != 0) reason = at + " closed the connection (" + std::strerror(error) + ")";
    else reason = at + " does not answer";
    return nullptr;
  }
  return session;
}

WaylandSession::~WaylandSession() {
  // Keys and buttons still down are let go by whoever ends the session; here only the objects.
  pointer_.reset();
  keyboard_.reset();
  toplevels_.reset();
  outputs_.reset();
  if (pointerManager_) zwlr_virtual_pointer_manager_v1_destroy(pointerManager_);
  if (keyboardManager_) zwp_virtual_keyboard_manager_v1_destroy(keyboardManager_);
  if (screencopy_) zwlr_screencopy_manager_v1_destroy(screencopy_);
  if (shm_) wl_shm_destroy(shm_);
  if (seat_) {
    if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION) wl_seat_release(seat_);
    else wl_seat_destroy(seat_);
  }
  connection_->flush();
}

}  // namespace corvane::wayland
