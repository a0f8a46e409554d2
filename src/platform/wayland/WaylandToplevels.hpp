#pragma once
// The compositor's windows as zwlr_foreign_toplevel_manager_v1 reports them: title, app id and
// state, each applied when the compositor says a change is done. A closed window keeps its
// record (elements may still hold it) marked closed; the list forgets it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/WaylandConnection.hpp"

struct wl_seat;
struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace corvane::wayland {

struct ToplevelState {
  std::string title;
  std::string appId;
  bool activated = false;
  bool minimized = false;
  bool operator==(const ToplevelState&) const = default;
};

struct Toplevel {
  std::uint64_t id = 0;  // this connection's own number for it, never reused
  zwlr_foreign_toplevel_handle_v1* handle = nullptr;
  ToplevelState state;    // as of the last done event
  ToplevelState pending;  // changes since
  bool described = false;  // a first done event has come
  bool closed = false;
};

class WaylandToplevels {
 public:
  WaylandToplevels(WaylandConnection& connection, std::uint32_t globalName, std::uint32_t version);
  ~WaylandToplevels();
  WaylandToplevels(const WaylandToplevels&) = delete;
  WaylandToplevels& operator=(const WaylandToplevels&) = delete;

  // The open, described windows, oldest first.
  std::vector<std::shared_ptr<Toplevel>> open() const;
  // Grows with every change reported, so a reader knows when what it derived is stale.
  std::uint64_t changes() const { return changes_; }

  // Requests; the caller flushes or makes a round trip.
  static void activate(const Toplevel& toplevel, wl_seat* seat);
  static void setMinimized(const Toplevel& toplevel, bool minimized);

 private:
  static void onToplevel(void* self, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle);

  zwlr_foreign_toplevel_manager_v1* manager_;
  std::vector<std::shared_ptr<Toplevel>> toplevels_;
  std::uint64_t nextId_ = 1;
  std::uint64_t changes_ = 0;
};

}  // namespace corvane::wayland
