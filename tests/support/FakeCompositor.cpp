#include "FakeCompositor.hpp"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server-core.h>
#include <wayland-util.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace corvane::testing {

FakeCompositor::FakeCompositor(std::vector<std::string> globals, bool silent)
    : names_(std::move(globals)) {
  char pattern[] = "/tmp/corvane-wl-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("no scratch folder");
  dir_ = pattern;
  const std::string path = dir_ + "/" + socketName();
  listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (listening_ < 0 || bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listening_, 8) != 0) {
    throw std::runtime_error("cannot listen on " + path);
  }
  if (silent) return;  // connections wait in the backlog, never answered
  display_ = wl_display_create();
  for (const std::string& name : names_) {
    // A global is announced by its interface's name and version; no request is ever made.
    auto* interface = new wl_interface{};
    interface->name = name.c_str();
    interface->version = 1;
    interfaces_.push_back(interface);
    wl_global_create(display_, interface, 1, nullptr, [](wl_client*, void*, uint32_t, uint32_t) {});
  }
  if (wl_display_add_socket_fd(display_, listening_) != 0) {
    throw std::runtime_error("the fake compositor cannot take its socket");
  }
  listening_ = -1;  // the display owns it now
  thread_ = std::thread([this] { serve(); });
}

void FakeCompositor::serve() {
  wl_event_loop* loop = wl_display_get_event_loop(display_);
  while (!stop_) {
    wl_event_loop_dispatch(loop, 20);
    wl_display_flush_clients(display_);
  }
}

FakeCompositor::~FakeCompositor() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (display_) {
    // The display keeps its clients past its own end unless told to let them go.
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
  }
  if (listening_ >= 0) close(listening_);
  for (wl_interface* interface : interfaces_) delete interface;
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace corvane::testing
