#include "platform/wayland/WaylandToplevels.hpp"

#include <wayland-client.h>

#include <algorithm>

#include "text/Unicode.hpp"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace corvane::wayland {
namespace {

// The listener's data: the record and the list that owns it.
struct Watch {
  std::shared_ptr<Toplevel> toplevel;
  std::vector<std::shared_ptr<Toplevel>>* list;
  std::uint64_t* changes;
};

Toplevel& of(void* data) { return *static_cast<Watch*>(data)->toplevel; }

const zwlr_foreign_toplevel_handle_v1_listener HANDLE_LISTENER{
    // The protocol says UTF-8, and compositors pass on whatever bytes the app set: what is not
    // UTF-8 is shown as U+FFFD, as on X11, so that no window's name can stop the list.
    .title = [](void* data, zwlr_foreign_toplevel_handle_v1*,
                const char* title) { of(data).pending.title = text::repairUtf8(title ? title : ""); },
    .app_id = [](void* data, zwlr_foreign_toplevel_handle_v1*,
                 const char* appId) { of(data).pending.appId = text::repairUtf8(appId ? appId : ""); },
    .output_enter = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    .output_leave = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    .state =
        [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
          ToplevelState& pending = of(data).pending;
          pending.activated = pending.minimized = false;
          const auto* items = static_cast<const std::uint32_t*>(states->data);
          for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
            if (items[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) pending.activated = true;
            if (items[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) pending.minimized = true;
          }
        },
    .done =
        [](void* data, zwlr_foreign_toplevel_handle_v1*) {
          Toplevel& t = of(data);
          t.state = t.pending;
          t.described = true;
          ++*static_cast<Watch*>(data)->changes;
        },
    .closed =
        [](void* data, zwlr_foreign_toplevel_handle_v1* handle) {
          auto* watch = static_cast<Watch*>(data);
          watch->toplevel->closed = true;
          watch->toplevel->handle = nullptr;
          ++*watch->changes;
          std::erase(*watch->list, watch->toplevel);
          zwlr_foreign_toplevel_handle_v1_destroy(handle);
          delete watch;
        },
    .parent = [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
};

}  // namespace

WaylandToplevels::WaylandToplevels(WaylandConnection& connection, std::uint32_t globalName,
                                   std::uint32_t version)
    : manager_(static_cast<zwlr_foreign_toplevel_manager_v1*>(connection.bind(
          globalName, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)))) {
  static const zwlr_foreign_toplevel_manager_v1_listener listener{
      .toplevel = &WaylandToplevels::onToplevel,
      .finished = [](void*, zwlr_foreign_toplevel_manager_v1*) {},
  };
  zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &listener, this);
}

WaylandToplevels::~WaylandToplevels() {
  for (const auto& toplevel : toplevels_) {
    if (!toplevel->handle) continue;
    delete static_cast<Watch*>(wl_proxy_get_user_data(reinterpret_cast<wl_proxy*>(toplevel->handle)));
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    toplevel->handle = nullptr;
    toplevel->closed = true;
  }
  zwlr_foreign_toplevel_manager_v1_destroy(manager_);
}

void WaylandToplevels::onToplevel(void* self, zwlr_foreign_toplevel_manager_v1*,
                                  zwlr_foreign_toplevel_handle_v1* handle) {
  auto* list = static_cast<WaylandToplevels*>(self);
  auto toplevel = std::make_shared<Toplevel>();
  toplevel->id = list->nextId_++;
  toplevel->handle = handle;
  list->toplevels_.push_back(toplevel);
  zwlr_foreign_toplevel_handle_v1_add_listener(
      handle, &HANDLE_LISTENER, new Watch{toplevel, &list->toplevels_, &list->changes_});
}

std::vector<std::shared_ptr<Toplevel>> WaylandToplevels::open() const {
  std::vector<std::shared_ptr<Toplevel>> described;
  for (const auto& t : toplevels_) {
    if (t->described && !t->closed) described.push_back(t);
  }
  return described;
}

void WaylandToplevels::activate(const Toplevel& toplevel, wl_seat* seat) {
  if (toplevel.handle) zwlr_foreign_toplevel_handle_v1_activate(toplevel.handle, seat);
}

void WaylandToplevels::setMinimized(const Toplevel& toplevel, bool minimized) {
  if (!toplevel.handle) return;
  if (minimized) zwlr_foreign_toplevel_handle_v1_set_minimized(toplevel.handle);
  else zwlr_foreign_toplevel_handle_v1_unset_minimized(toplevel.handle);
}

}  // namespace corvane::wayland
