#include "FakeCompositorWindows.hpp"

#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server-core.h>
#include <wayland-server-protocol.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

// The protocols' descriptions, from the code generated for the backend (its client headers
// would clash with the server's).
extern "C" {
extern const wl_interface zwlr_foreign_toplevel_manager_v1_interface;
extern const wl_interface zwlr_foreign_toplevel_handle_v1_interface;
extern const wl_interface zwlr_screencopy_manager_v1_interface;
extern const wl_interface zwlr_virtual_pointer_manager_v1_interface;
extern const wl_interface zwp_virtual_keyboard_manager_v1_interface;
}

namespace corvane::testing {
namespace {

constexpr std::uint32_t STATE_ACTIVATED = 2;

// Event numbers, in the order the protocols list their events.
enum : std::uint32_t { MANAGER_TOPLEVEL = 0 };
enum : std::uint32_t {
  HANDLE_TITLE = 0,
  HANDLE_APP_ID = 1,
  HANDLE_STATE = 4,
  HANDLE_DONE = 5,
  HANDLE_CLOSED = 6
};
enum : std::uint32_t { FRAME_FAILED = 3 };
constexpr std::uint32_t IPC_GET_OUTPUTS = 3;

// Every request is taken by one function; the implementation is only there to be non-null.
const int ANY_IMPLEMENTATION = 0;

std::condition_variable workFinished;

// A JSON string of the bytes as they are, as sway writes a title an app set.
std::string quoted(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string box(int x, int y, int width, int height) {
  return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
         ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}";
}

}  // namespace

struct FakeCompositorWindows::Global {
  FakeCompositorWindows* self;
  const wl_interface* interface;
};

struct FakeCompositorWindows::Shown {
  std::uint64_t id = 0;
  Window window;
  bool described = false;
  bool activated = false;
  std::vector<wl_resource*> handles;
};

FakeCompositorWindows::FakeCompositorWindows() {
  char pattern[] = "/tmp/corvane-wlw-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("no scratch folder");
  dir_ = pattern;
  display_ = wl_display_create();
  const auto listenOn = [](const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 16) != 0) {
      throw std::runtime_error("cannot listen on " + path);
    }
    return fd;
  };
  if (wl_display_add_socket_fd(display_, listenOn(dir_ + "/" + socketName())) != 0) {
    throw std::runtime_error("the compositor cannot take its socket");
  }
  const struct {
    const wl_interface* interface;
    int version;
  } GLOBALS[] = {{&wl_seat_interface, 1},
                 {&wl_output_interface, 2},
                 {&wl_shm_interface, 1},
                 {&zwlr_foreign_toplevel_manager_v1_interface, 3},
                 {&zwp_virtual_keyboard_manager_v1_interface, 1},
                 {&zwlr_virtual_pointer_manager_v1_interface, 2},
                 {&zwlr_screencopy_manager_v1_interface, 3}};
  for (const auto& global : GLOBALS) {
    globals_.push_back(std::make_unique<Global>(Global{this, global.interface}));
    wl_global_create(display_, global.interface, global.version, globals_.back().get(),
                     &bindGlobal);
  }
  wl_event_loop* loop = wl_display_get_event_loop(display_);
  ipcListening_ = listenOn(swaySock());
  ipcSource_ = wl_event_loop_add_fd(loop, ipcListening_, WL_EVENT_READABLE, &onIpc, this);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  wakeSource_ = wl_event_loop_add_fd(loop, wake_, WL_EVENT_READABLE, &onWork, this);
  thread_ = std::thread([this] { serve(); });
}

FakeCompositorWindows::~FakeCompositorWindows() {
  run([this] { stop_ = true; });
  thread_.join();
  wl_event_source_remove(ipcSource_);
  wl_event_source_remove(wakeSource_);
  wl_display_destroy_clients(display_);
  wl_display_destroy(display_);
  ::close(ipcListening_);
  ::close(wake_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void FakeCompositorWindows::serve() {
  wl_event_loop* loop = wl_display_get_event_loop(display_);
  while (!stop_) {
    wl_event_loop_dispatch(loop, 100);
    wl_display_flush_clients(display_);
  }
}

void FakeCompositorWindows::run(const std::function<void()>& work) {
  std::unique_lock lock(mutex_);
  work_ = work;
  workDone_ = false;
  const std::uint64_t one = 1;
  if (write(wake_, &one, sizeof one) != sizeof one)
    throw std::runtime_error("cannot wake the compositor");
  workFinished.wait(lock, [this] { return workDone_; });
}

int FakeCompositorWindows::onWork(int fd, std::uint32_t, void* data) {
  auto* self = static_cast<FakeCompositorWindows*>(data);
  std::uint64_t count = 0;
  if (read(fd, &count, sizeof count) != sizeof count) return 0;
  std::lock_guard lock(self->mutex_);
  if (self->work_) self->work_();
  self->work_ = nullptr;
  self->workDone_ = true;
  wl_display_flush_clients(self->display_);
  workFinished.notify_all();
  return 0;
}

wl_resource* FakeCompositorWindows::made(wl_client* client, const wl_interface* interface,
                                         int version, std::uint32_t id,
                                         FakeCompositorWindows* self) {
  wl_resource* resource = wl_resource_create(client, interface, version, id);
  if (!resource) {
    wl_client_post_no_memory(client);
    return nullptr;
  }
  wl_resource_set_dispatcher(resource, &dispatch, &ANY_IMPLEMENTATION, self, &destroyed);
  return resource;
}

void FakeCompositorWindows::destroyed(wl_resource* resource) {
  static_cast<FakeCompositorWindows*>(wl_resource_get_user_data(resource))->forget(resource);
}

void FakeCompositorWindows::forget(wl_resource* resource) {
  std::erase(managers_, resource);
  for (const auto& shown : windows_) std::erase(shown->handles, resource);
}

void FakeCompositorWindows::bindGlobal(wl_client* client, void* data, std::uint32_t version,
                                       std::uint32_t id) {
  const auto* global = static_cast<const Global*>(data);
  FakeCompositorWindows* self = global->self;
  wl_resource* resource = made(client, global->interface, static_cast<int>(version), id, self);
  if (!resource) return;
  if (global->interface == &wl_output_interface) {
    wl_output_send_geometry(resource, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "fake", "fake",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, 1280, 800, 60000);
    if (version >= 2) {
      wl_output_send_scale(resource, 1);
      wl_output_send_done(resource);
    }
  } else if (global->interface == &zwlr_foreign_toplevel_manager_v1_interface) {
    self->managers_.push_back(resource);
    for (const auto& shown : self->windows_) self->announce(*shown, resource);
  }
}

void FakeCompositorWindows::announce(Shown& shown, wl_resource* manager) {
  wl_resource* handle =
      made(wl_resource_get_client(manager), &zwlr_foreign_toplevel_handle_v1_interface,
           wl_resource_get_version(manager), 0, this);
  if (!handle) return;
  wl_resource_post_event(manager, MANAGER_TOPLEVEL, handle);
  shown.handles.push_back(handle);
  sendWindow(shown, handle, shown.described);
}

void FakeCompositorWindows::sendWindow(const Shown& shown, wl_resource* handle, bool done) {
  wl_resource_post_event(handle, HANDLE_TITLE, shown.window.title.c_str());
  wl_resource_post_event(handle, HANDLE_APP_ID, shown.window.appId.c_str());
  wl_array states;
  wl_array_init(&states);
  if (shown.activated) {
    *static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t))) = STATE_ACTIVATED;
  }
  wl_resource_post_event(handle, HANDLE_STATE, &states);
  wl_array_release(&states);
  if (done) wl_resource_post_event(handle, HANDLE_DONE);
}

void FakeCompositorWindows::activate(wl_resource* handle) {
  for (const auto& shown : windows_) {
    const bool target =
        std::find(shown->handles.begin(), shown->handles.end(), handle) != shown->handles.end();
    if (shown->activated == target || !shown->described) continue;
    shown->activated = target;
    for (wl_resource* h : shown->handles) sendWindow(*shown, h, true);
  }
}

int FakeCompositorWindows::dispatch(const void*, void* target, std::uint32_t,
                                    const wl_message* message, wl_argument* args) {
  auto* resource = static_cast<wl_resource*>(target);
  auto* self = static_cast<FakeCompositorWindows*>(wl_resource_get_user_data(resource));
  const std::string interface = wl_resource_get_class(resource);
  const std::string name = message->name;
  std::string words = name;
  int i = 0;
  for (const char* c = message->signature; *c; ++c) {
    if (*c == '?' || std::isdigit(static_cast<unsigned char>(*c))) continue;
    switch (*c) {
      case 'n': {
        wl_resource* child = made(wl_resource_get_client(resource), message->types[i],
                                  wl_resource_get_version(resource), args[i].n, self);
        // A screen copy always fails: the tests read no pixels here.
        if (child && interface == "zwlr_screencopy_manager_v1")
          wl_resource_post_event(child, FRAME_FAILED);
        break;
      }
      case 'h': ::close(args[i].h); break;
      case 'i': words += " " + std::to_string(args[i].i); break;
      case 'u': words += " " + std::to_string(args[i].u); break;
      case 'f': words += " " + std::to_string(wl_fixed_to_int(args[i].f)); break;
      default: break;
    }
    ++i;
  }
  if (interface == "zwlr_virtual_pointer_v1" && name != "frame")
    self->pointerRequests_.push_back(words);
  if (interface == "zwlr_foreign_toplevel_handle_v1" && name == "activate")
    self->activate(resource);
  if (name == "destroy" || name == "release") wl_resource_destroy(resource);
  return 0;
}

std::uint64_t FakeCompositorWindows::open(const Window& window, bool described) {
  std::uint64_t id = 0;
  run([&] {
    auto shown = std::make_unique<Shown>();
    shown->id = id = nextId_++;
    shown->window = window;
    shown->described = described;
    for (wl_resource* manager : managers_) announce(*shown, manager);
    windows_.push_back(std::move(shown));
  });
  return id;
}

void FakeCompositorWindows::change(std::uint64_t id, const Window& window, bool done) {
  run([&] {
    for (const auto& shown : windows_) {
      if (shown->id != id) continue;
      shown->window = window;
      shown->described = shown->described || done;
      for (wl_resource* handle : shown->handles) sendWindow(*shown, handle, done);
    }
  });
}

void FakeCompositorWindows::close(std::uint64_t id) {
  run([&] {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
      if ((*it)->id != id) continue;
      for (wl_resource* handle : (*it)->handles) wl_resource_post_event(handle, HANDLE_CLOSED);
      windows_.erase(it);
      return;
    }
  });
}

void FakeCompositorWindows::setIpcSilent(bool silent) {
  run([&] { ipcSilent_ = silent; });
}

std::vector<std::string> FakeCompositorWindows::pointerRequests() {
  std::vector<std::string> copy;
  run([&] { copy = pointerRequests_; });
  return copy;
}

std::string FakeCompositorWindows::tree() const {
  std::string views;
  for (const auto& shown : windows_) {
    const Window& w = shown->window;
    if (!shown->described || w.quirk == TreeQuirk::absent) continue;
    if (!views.empty()) views += ",";
    if (w.quirk == TreeQuirk::notAnObject) {
      views += "42";
      continue;
    }
    views += "{\"id\":" + std::to_string(100 + shown->id) + ",\"type\":\"con\"";
    views += ",\"pid\":" + (w.quirk == TreeQuirk::stringPid ? quoted(std::to_string(w.pid))
                                                            : std::to_string(w.pid));
    views += ",\"app_id\":" + quoted(w.appId);
    views +=
        ",\"name\":" + (w.quirk == TreeQuirk::nullTitle ? std::string("null") : quoted(w.title));
    views += std::string(",\"focused\":") + (shown->activated ? "true" : "false");
    if (w.quirk == TreeQuirk::badRect) {
      views += ",\"rect\":{\"x\":\"0\"},\"window_rect\":\"none\"";
    } else if (w.quirk != TreeQuirk::noRect) {
      views += ",\"rect\":" + box(w.x, w.y, w.width, w.height) +
               ",\"window_rect\":" + box(0, 0, w.width, w.height);
    }
    views += w.quirk == TreeQuirk::badChildren ? ",\"nodes\":{}" : ",\"nodes\":[]";
    views += ",\"floating_nodes\":[]}";
  }
  return "{\"id\":1,\"type\":\"root\",\"rect\":" + box(0, 0, 1280, 800) +
         ",\"nodes\":[{\"id\":2,\"type\":\"output\",\"name\":\"HEADLESS-1\",\"nodes\":[{\"id\":3,"
         "\"type\":\"workspace\",\"name\":\"1\",\"nodes\":[" +
         views + "],\"floating_nodes\":[]}]}]}";
}

int FakeCompositorWindows::onIpc(int listening, std::uint32_t, void* data) {
  auto* self = static_cast<FakeCompositorWindows*>(data);
  const int fd = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return 0;
  // The i3 header: the magic, the payload's length and the message type.
  char header[14];
  std::size_t got = 0;
  pollfd p{fd, POLLIN, 0};
  while (!self->ipcSilent_ && got < sizeof header && poll(&p, 1, 1000) > 0) {
    const ssize_t n = read(fd, header + got, sizeof header - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == sizeof header) {
    std::uint32_t type = 0;
    std::memcpy(&type, header + 10, sizeof type);
    const std::string payload = type == IPC_GET_OUTPUTS
                                    ? "[{\"name\":\"HEADLESS-1\",\"rect\":" + box(0, 0, 1280, 800) +
                                          ",\"scale\":1.0,\"active\":true}]"
                                    : self->tree();
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string reply = "i3-ipc";
    reply.append(reinterpret_cast<const char*>(&length), sizeof length);
    reply.append(reinterpret_cast<const char*>(&type), sizeof type);
    reply += payload;
    for (std::size_t sent = 0; sent < reply.size();) {
      const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return 0;
}

}  // namespace corvane::testing
