// The compositors' IPC clients: sway's and Hyprland's wire formats and replies against a socket
// server of the test's own, every way a reply can go wrong, the choice of client from the
// environment, and sway's IPC as a real sway answers it.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "Eventually.hpp"
#include "SwaySession.hpp"
#include "platform/wayland/CompositorIpc.hpp"
#include "platform/wayland/HyprlandIpc.hpp"
#include "platform/wayland/SwayIpc.hpp"

namespace corvane::wayland {

static void PrintTo(const Rect& r, std::ostream* out) {
  *out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

static void PrintTo(const IpcView& v, std::ostream* out) {
  *out << "{pid " << (v.pid ? std::to_string(*v.pid) : "none") << ", \"" << v.appId << "\", \""
       << v.title << "\", ";
  PrintTo(v.rect, out);
  *out << (v.placed ? "" : ", unplaced") << (v.focused ? ", focused}" : "}");
}

static void PrintTo(const IpcOutput& o, std::ostream* out) {
  *out << "{" << o.name << ", ";
  PrintTo(o.rect, out);
  *out << ", scale " << o.scale << (o.active ? "}" : ", inactive}");
}

}  // namespace corvane::wayland

namespace corvane::testing {
namespace {

using nlohmann::json;
using wayland::IpcOutput;
using wayland::IpcView;

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/corvane-ipc-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A compositor's IPC socket of the test's own, served by a thread: each connection's request
// is read until it is whole, recorded, and answered; the connection then closes, or stays open
// and silent, as a compositor that stopped would.
class FakeIpcServer {
 public:
  struct Answer {
    std::string bytes;
    bool thenHang = false;
  };
  using RequestIsWhole = std::function<bool(const std::string&)>;
  using Answering = std::function<Answer(const std::string& request)>;

  FakeIpcServer(const std::string& path, RequestIsWhole requestIsWhole, Answering answering)
      : requestIsWhole_(std::move(requestIsWhole)), answering_(std::move(answering)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(listening_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening_, 8) != 0 || pipe(stop_) != 0) {
      ADD_FAILURE() << "the fake IPC server cannot listen at " << path;
      return;
    }
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeIpcServer() {
    if (thread_.joinable()) {
      (void)!write(stop_[1], "x", 1);
      thread_.join();
    }
    for (const int fd : hanging_) close(fd);
    for (const int fd : {listening_, stop_[0], stop_[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  FakeIpcServer(const FakeIpcServer&) = delete;
  FakeIpcServer& operator=(const FakeIpcServer&) = delete;

  std::vector<std::string> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    for (;;) {
      pollfd ready[2] = {{listening_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(ready, 2, -1) < 0) continue;
      if (ready[1].revents) return;
      const int fd = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string request;
      char chunk[4096];
      while (!requestIsWhole_(request)) {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, 5000) <= 0) break;
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        request.append(chunk, static_cast<size_t>(got));
      }
      {
        const std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      const Answer answer = answering_(request);
      // A client that gave up on a long reply closes its end: the send then fails, and that
      // is all.
      for (size_t sent = 0; sent < answer.bytes.size();) {
        const ssize_t n =
            send(fd, answer.bytes.data() + sent, answer.bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      if (answer.thenHang)
        hanging_.push_back(fd);
      else
        close(fd);
    }
  }

  RequestIsWhole requestIsWhole_;
  Answering answering_;
  int listening_ = -1;
  int stop_[2] = {-1, -1};
  std::vector<int> hanging_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// ---- sway's side of the wire

std::string swayHeader(uint32_t length, uint32_t type, std::string_view magic = "i3-ipc") {
  std::string bytes(magic);
  bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
  bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
  return bytes;
}

std::string swayMessage(uint32_t type, const std::string& payload) {
  return swayHeader(static_cast<uint32_t>(payload.size()), type) + payload;
}

constexpr uint32_t GET_OUTPUTS = 3;
constexpr uint32_t GET_TREE = 4;

bool swayRequestIsWhole(const std::string& request) {
  if (request.size() < 14) return false;
  uint32_t length = 0;
  std::memcpy(&length, request.data() + 6, sizeof length);
  return request.size() >= 14 + size_t{length};
}

uint32_t swayRequestType(const std::string& request) {
  uint32_t type = 0;
  if (request.size() >= 14) std::memcpy(&type, request.data() + 10, sizeof type);
  return type;
}

// A sway that answers GET_TREE with `tree` and GET_OUTPUTS with `outputs`.
FakeIpcServer::Answering swayAnswering(const std::string& tree, const std::string& outputs) {
  return [=](const std::string& request) {
    const uint32_t type = swayRequestType(request);
    return FakeIpcServer::Answer{swayMessage(type, type == GET_TREE ? tree : outputs)};
  };
}

json box(double x, double y, double width, double height) {
  return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

json box(const Rect& r) { return box(r.x, r.y, r.width, r.height); }

// Lists of nodes are vectors, not json: a braced list of one json is an array of one to some
// compilers and a copy of its element to others.
using Nodes = std::vector<json>;

// A root, output, workspace or split container, as sway writes them: no pid, no app_id.
json container(const char* type, Nodes nodes, Nodes floating = {}) {
  return {{"type", type},
          {"name", nullptr},
          {"layout", "splith"},
          {"window", nullptr},
          {"rect", box(0, 0, 1280, 800)},
          {"window_rect", box(0, 0, 0, 0)},
          {"focused", false},
          {"nodes", json(std::move(nodes))},
          {"floating_nodes", json(std::move(floating))}};
}

// A native Wayland view: `outer` is the container's rect, `content` its window_rect.
json waylandView(const char* type, const char* title, int pid, const char* appId, Rect outer,
                 Rect content, bool focused = false) {
  return {{"type", type},
          {"name", title},
          {"pid", pid},
          {"app_id", appId},
          {"shell", "xdg_shell"},
          {"window", nullptr},
          {"rect", box(outer)},
          {"window_rect", box(content)},
          {"focused", focused},
          {"nodes", json::array()},
          {"floating_nodes", json::array()}};
}

// An XWayland view: no app_id, an X11 window and, usually, its properties.
json xwaylandView(const char* type, const char* title, int pid, json properties, Rect outer,
                  Rect content) {
  json view = waylandView(type, title, pid, "", outer, content);
  view["app_id"] = nullptr;
  view["shell"] = "xwayland";
  view["window"] = 4194307;
  if (!properties.is_null()) view["window_properties"] = std::move(properties);
  return view;
}

// A tree with one workspace on one output, and the scratchpad sway keeps on an output of its own.
json swayTree(Nodes workspaceNodes, Nodes workspaceFloating = {}, Nodes scratchFloating = {}) {
  json scratchpad = container("workspace", {}, std::move(scratchFloating));
  scratchpad["name"] = "__i3_scratch";
  json workspace = container("workspace", std::move(workspaceNodes), std::move(workspaceFloating));
  return container("root", {container("output", {scratchpad}), container("output", {workspace})});
}

TEST(WaylandCompositorIpc, SwayViewsAreEveryViewInTheTreeWithItsContentRect) {
  const json nested = swayTree(
      {container("con",
                 {waylandView("con", "left", 101, "foot", {0, 0, 640, 800}, {2, 2, 636, 796}),
                  container("con", {waylandView("con", "deep", 102, "org.example.Deep",
                                                {640, 400, 640, 400}, {2, 26, 636, 372}, true)})})},
      {xwaylandView("floating_con", "xterm", 103, {{"class", "XTerm"}, {"instance", "xterm"}},
                    {300, 200, 500, 300}, {1, 1, 498, 298})});
  json untitled = waylandView("con", "", 8, "untitled", {0, 0, 10, 10}, {0, 0, 10, 10});
  untitled["name"] = nullptr;
  const struct {
    const char* name;
    json tree;
    std::vector<IpcView> views;
  } CASES[] = {
      {"nested tiling and a floating XWayland view",
       nested,
       {{101, "foot", "left", {2, 2, 636, 796}, false},
        {102, "org.example.Deep", "deep", {642, 426, 636, 372}, true},
        {103, "XTerm", "xterm", {301, 201, 498, 298}, false}}},
      {"an XWayland view without properties, a view without a title",
       swayTree({xwaylandView("con", "bare", 7, nullptr, {0, 0, 1280, 800}, {0, 0, 1280, 800}),
                 untitled}),
       {{7, "", "bare", {0, 0, 1280, 800}, false}, {8, "untitled", "", {0, 0, 10, 10}, false}}},
      {"a view sent to the scratchpad",
       swayTree({}, {},
                {waylandView("floating_con", "stash", 9, "foot", {100, 100, 400, 300},
                             {0, 0, 400, 300})}),
       {{9, "foot", "stash", {100, 100, 400, 300}, false}}},
      {"an empty desktop", swayTree({}), {}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const std::string path = scratch.path() + "/sway.sock";
    FakeIpcServer server(path, swayRequestIsWhole, swayAnswering(c.tree.dump(), "[]"));
    wayland::SwayIpc ipc(path, 5);
    EXPECT_EQ(ipc.views(), std::optional(c.views));
    EXPECT_EQ(server.requests(), std::vector{swayHeader(0, GET_TREE)});
  }
}

TEST(WaylandCompositorIpc, SwayOutputsAreNamedWithTheirLayoutRectAndScale) {
  const json outputs = json::array(
      {{{"name", "HEADLESS-1"}, {"rect", box(0, 0, 1280, 800)}, {"scale", 1.0}, {"active", true}},
       {{"name", "DP-1"}, {"rect", box(1280, 0, 1920, 1200)}, {"scale", 1.5}, {"active", true}},
       {{"name", "DP-2"}, {"rect", box(0, 0, 0, 0)}, {"scale", -1}, {"active", false}}});
  ScratchFolder scratch;
  const std::string path = scratch.path() + "/sway.sock";
  FakeIpcServer server(path, swayRequestIsWhole, swayAnswering("{}", outputs.dump()));
  wayland::SwayIpc ipc(path, 5);
  EXPECT_EQ(ipc.outputs(),
            std::optional(std::vector<IpcOutput>{{"HEADLESS-1", {0, 0, 1280, 800}, 1, true},
                                                 {"DP-1", {1280, 0, 1920, 1200}, 1.5, true},
                                                 {"DP-2", {0, 0, 0, 0}, 1, false}}));
  EXPECT_EQ(server.requests(), std::vector{swayHeader(0, GET_OUTPUTS)});
}

TEST(WaylandCompositorIpc, ABadSwayReplyIsNoAnswer) {
  const std::string tree = swayTree({}).dump();
  const struct {
    const char* name;
    FakeIpcServer::Answer answer;
    size_t maxReplyBytes = wayland::MAX_IPC_REPLY_BYTES;
  } CASES[] = {
      {"wrong magic", {swayHeader(uint32_t(tree.size()), GET_TREE, "i3-ipX") + tree}},
      {"a reply of another type", {swayMessage(GET_OUTPUTS, tree)}},
      {"a header cut short", {"i3-ip"}},
      {"a payload cut short", {swayHeader(100, GET_TREE) + tree.substr(0, 10)}},
      {"a giant length", {swayHeader(0xFFFFFFF0u, GET_TREE) + tree}},
      {"a reply longer than the cap", {swayMessage(GET_TREE, tree)}, tree.size() - 1},
      {"invalid JSON", {swayMessage(GET_TREE, tree.substr(0, tree.size() - 1))}},
      {"JSON of another shape", {swayMessage(GET_TREE, "[1, 2]")}},
      {"nodes that are no list", {swayMessage(GET_TREE, R"({"type":"root","nodes":{}})")}},
      {"a sway that stopped answering", {"", true}},
      {"a sway that stopped halfway", {swayHeader(uint32_t(tree.size()), GET_TREE), true}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const std::string path = scratch.path() + "/sway.sock";
    FakeIpcServer server(path, swayRequestIsWhole, [&](const std::string&) { return c.answer; });
    wayland::SwayIpc ipc(path, 0.2, c.maxReplyBytes);
    EXPECT_EQ(ipc.views(), std::nullopt);
  }
  // And with nothing listening at all.
  EXPECT_EQ(wayland::SwayIpc("/nonexistent/sway.sock", 0.2).views(), std::nullopt);
}

TEST(WaylandCompositorIpc, ASwayThatAcceptsNoConnectionIsNoAnswer) {
  ScratchFolder scratch;
  const std::string path = scratch.path() + "/sway.sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const auto connectTo = [&](int fd) {
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  };
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listening, 0), 0);
  // Connections nobody accepts, until the queue is full: a blocking connect would now wait
  // for sway for ever.
  std::vector<int> queued;
  bool full = false;
  while (!full && queued.size() < 64) {
    queued.push_back(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    full = !connectTo(queued.back()) && errno == EAGAIN;
  }
  EXPECT_TRUE(full);
  EXPECT_EQ(wayland::SwayIpc(path, 0.2).views(), std::nullopt);
  for (const int fd : queued) close(fd);
  close(listening);
}

// ---- Hyprland's side

bool hyprlandRequestIsWhole(const std::string& request) { return !request.empty(); }

FakeIpcServer::Answering hyprlandAnswering(const std::string& clients,
                                           const std::string& monitors) {
  return [=](const std::string& request) {
    return FakeIpcServer::Answer{request == "j/clients" ? clients : monitors};
  };
}

json hyprlandClient(const char* cls, const char* title, int pid, std::array<int, 4> place,
                    int focusHistoryId) {
  return {{"address", "0x55d1c0a0"},
          {"mapped", true},
          {"hidden", false},
          {"at", {place[0], place[1]}},
          {"size", {place[2], place[3]}},
          {"workspace", {{"id", 1}, {"name", "1"}}},
          {"floating", false},
          {"monitor", 0},
          {"class", cls},
          {"title", title},
          {"initialClass", cls},
          {"initialTitle", title},
          {"pid", pid},
          {"xwayland", false},
          {"focusHistoryID", focusHistoryId}};
}

TEST(WaylandCompositorIpc, HyprlandClientsAreTheMappedWindows) {
  json hidden = hyprlandClient("firefox", "tab", 4343, {10, 40, 1260, 750}, 2);
  hidden["hidden"] = true;  // a group member behind another: still a window of its own
  json unmapped = hyprlandClient("ghost", "gone", 4444, {0, 0, 0, 0}, -1);
  unmapped["mapped"] = false;
  json xwayland = hyprlandClient("XTerm", "xterm", -1, {1300, 50, 600, 400}, 1);
  xwayland["xwayland"] = true;
  const json clients = json::array(
      {hyprlandClient("kitty", "shell", 4242, {10, 40, 1260, 750}, 0), hidden, unmapped, xwayland});

  ScratchFolder scratch;
  const std::string path = scratch.path() + "/.socket.sock";
  FakeIpcServer server(path, hyprlandRequestIsWhole, hyprlandAnswering(clients.dump(), "[]"));
  wayland::HyprlandIpc ipc(path, 5);
  EXPECT_EQ(ipc.views(), std::optional(std::vector<IpcView>{
                             {4242, "kitty", "shell", {10, 40, 1260, 750}, true},
                             {4343, "firefox", "tab", {10, 40, 1260, 750}, false},
                             {std::nullopt, "XTerm", "xterm", {1300, 50, 600, 400}, false}}));
  EXPECT_EQ(server.requests(), std::vector<std::string>{"j/clients"});
}

// An app may title its window with bytes that are not UTF-8 (a terminal passes on what a
// program sets, and the compositor writes it as it came): the window is listed with U+FFFD in
// their place, as on X11, and every other window with it.
TEST(WaylandCompositorIpc, ATitleThatIsNotUtf8IsRepairedAndNoWindowIsLost) {
  const auto withBadTitle = [](std::string text) {
    for (size_t at = text.find("TITLE"); at != std::string::npos; at = text.find("TITLE", at)) {
      text.replace(at, 5, "bad\xff\xfe" "end");
    }
    return text;
  };
  const std::string swayText = withBadTitle(
      swayTree({waylandView("con", "TITLE", 11, "foot", {0, 0, 640, 800}, {0, 0, 640, 800}),
                waylandView("con", "neighbour", 12, "wev", {640, 0, 640, 800}, {640, 0, 640, 800})})
          .dump());
  const std::string hyprlandText = withBadTitle(
      json::array({hyprlandClient("foot", "TITLE", 11, {0, 0, 640, 800}, 0),
                   hyprlandClient("wev", "neighbour", 12, {640, 0, 640, 800}, 1)})
          .dump());
  for (const bool sway : {true, false}) {
    SCOPED_TRACE(sway ? "sway" : "Hyprland");
    ScratchFolder scratch;
    const std::string path = scratch.path() + "/ipc.sock";
    std::optional<std::vector<IpcView>> views;
    if (sway) {
      FakeIpcServer server(path, swayRequestIsWhole, swayAnswering(swayText, "[]"));
      views = wayland::SwayIpc(path, 5).views();
    } else {
      FakeIpcServer server(path, hyprlandRequestIsWhole, hyprlandAnswering(hyprlandText, "[]"));
      views = wayland::HyprlandIpc(path, 5).views();
    }
    ASSERT_TRUE(views);
    ASSERT_EQ(views->size(), 2u);
    EXPECT_EQ((*views)[0].title, "bad\uFFFD\uFFFDend");
    EXPECT_EQ((*views)[1].title, "neighbour");
  }
}

// One entry with a field missing or of another type costs only that field: its window is kept
// (unplaced when its rectangle is what is wrong), and every other window with it.
TEST(WaylandCompositorIpc, AnEntryWithOddFieldsCostsOnlyThoseFields) {
  const auto unplaced = [](IpcView view) {
    view.rect = {};
    view.placed = false;
    return view;
  };
  const IpcView plain{11, "foot", "t", {0, 0, 640, 800}, false};
  const IpcView neighbour{12, "wev", "neighbour", {640, 0, 640, 800}, false};
  const auto sway = [&](const std::function<void(json&)>& spoil) {
    json view = waylandView("con", "t", 11, "foot", {0, 0, 640, 800}, {0, 0, 640, 800});
    spoil(view);
    return swayTree({view, waylandView("con", "neighbour", 12, "wev", {640, 0, 640, 800},
                                       {0, 0, 640, 800})})
        .dump();
  };
  const auto hyprland = [&](const std::function<void(json&)>& spoil) {
    json client = hyprlandClient("foot", "t", 11, {0, 0, 640, 800}, 1);
    spoil(client);
    return json::array({client, hyprlandClient("wev", "neighbour", 12, {640, 0, 640, 800}, 2)}).dump();
  };
  IpcView untitled = plain;
  untitled.title = "";
  IpcView nameless = plain;
  nameless.appId = "";
  IpcView pidless = plain;
  pidless.pid = std::nullopt;
  const struct {
    const char* name;
    bool sway;
    std::string reply;
    std::vector<IpcView> views;
  } CASES[] = {
      {"sway: no rect", true, sway([](json& v) { v.erase("rect"); }), {unplaced(plain), neighbour}},
      {"sway: a window_rect of text", true, sway([](json& v) { v["window_rect"] = "0,0"; }),
       {unplaced(plain), neighbour}},
      {"sway: a width of text", true, sway([](json& v) { v["rect"]["width"] = "640"; }),
       {unplaced(plain), neighbour}},
      {"sway: a title that is a number", true, sway([](json& v) { v["name"] = 7; }), {untitled, neighbour}},
      {"sway: an app id that is a list", true, sway([](json& v) { v["app_id"] = json::array({1}); }),
       {nameless, neighbour}},
      {"sway: a pid of text", true, sway([](json& v) { v["pid"] = "11"; }), {pidless, neighbour}},
      {"sway: focus that is a number", true, sway([](json& v) { v["focused"] = 1; }), {plain, neighbour}},
      {"sway: children that are no list", true, sway([](json& v) { v["nodes"] = json::object(); }),
       {plain, neighbour}},
      {"sway: a node that is no object", true, sway([](json& v) { v = 42; }), {neighbour}},
      {"Hyprland: a place that is no pair", false, hyprland([](json& c) { c["at"] = "0,0"; }),
       {unplaced(plain), neighbour}},
      {"Hyprland: a size of one number", false, hyprland([](json& c) { c["size"] = json::array({640}); }),
       {unplaced(plain), neighbour}},
      {"Hyprland: a title that is null", false, hyprland([](json& c) { c["title"] = nullptr; }),
       {untitled, neighbour}},
      {"Hyprland: a pid of text", false, hyprland([](json& c) { c["pid"] = "11"; }), {pidless, neighbour}},
      {"Hyprland: mapped that is text", false, hyprland([](json& c) { c["mapped"] = "yes"; }),
       {plain, neighbour}},
      {"Hyprland: a client that is no object", false, hyprland([](json& c) { c = "client"; }), {neighbour}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const std::string path = scratch.path() + "/ipc.sock";
    std::optional<std::vector<IpcView>> views;
    if (c.sway) {
      FakeIpcServer server(path, swayRequestIsWhole, swayAnswering(c.reply, "[]"));
      views = wayland::SwayIpc(path, 5).views();
    } else {
      FakeIpcServer server(path, hyprlandRequestIsWhole, hyprlandAnswering(c.reply, "[]"));
      views = wayland::HyprlandIpc(path, 5).views();
    }
    EXPECT_EQ(views, std::optional(c.views));
  }
}

// A monitor at `x`,`y` in the layout whose mode is `width` by `height` pixels.
json hyprlandMonitor(const char* name, int x, int y, int width, int height, double scale,
                     int transform) {
  return {{"id", 0},         {"name", name},   {"x", x},
          {"y", y},          {"width", width}, {"height", height},
          {"scale", scale},  {"transform", transform}, {"focused", false},
          {"disabled", false}};
}

TEST(WaylandCompositorIpc, HyprlandMonitorsAreMeasuredInLayoutPoints) {
  const json monitors = json::array({
      hyprlandMonitor("eDP-1", 0, 0, 2880, 1800, 1.5, 0),
      // Turned a quarter: the layout sees it upright.
      hyprlandMonitor("DP-2", 1920, 0, 1920, 1080, 1.0, 1),
  });
  ScratchFolder scratch;
  const std::string path = scratch.path() + "/.socket.sock";
  FakeIpcServer server(path, hyprlandRequestIsWhole, hyprlandAnswering("[]", monitors.dump()));
  wayland::HyprlandIpc ipc(path, 5);
  EXPECT_EQ(ipc.outputs(),
            std::optional(std::vector<IpcOutput>{{"eDP-1", {0, 0, 1920, 1200}, 1.5, true},
                                                 {"DP-2", {1920, 0, 1080, 1920}, 1, true}}));
  EXPECT_EQ(server.requests(), std::vector<std::string>{"j/monitors"});
}

TEST(WaylandCompositorIpc, ABadHyprlandReplyIsNoAnswer) {
  const std::string clients =
      json::array({hyprlandClient("kitty", "shell", 1, {0, 0, 10, 10}, 0)}).dump();
  const struct {
    const char* name;
    FakeIpcServer::Answer answer;
    size_t maxReplyBytes = wayland::MAX_IPC_REPLY_BYTES;
  } CASES[] = {
      {"invalid JSON", {clients.substr(0, clients.size() - 1)}},
      {"an error in words", {"unknown request"}},
      {"an object for a list", {R"({"clients":[]})"}},
      {"a reply longer than the cap", {clients}, clients.size() - 1},
      {"a Hyprland that never ends its reply", {clients, true}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const std::string path = scratch.path() + "/.socket.sock";
    FakeIpcServer server(path, hyprlandRequestIsWhole,
                         [&](const std::string&) { return c.answer; });
    wayland::HyprlandIpc ipc(path, 0.2, c.maxReplyBytes);
    EXPECT_EQ(ipc.views(), std::nullopt);
  }
  EXPECT_EQ(wayland::HyprlandIpc("/nonexistent/.socket.sock", 0.2).views(), std::nullopt);
}

// ---- which compositor

TEST(WaylandCompositorIpc, TheEnvironmentChoosesTheClientAndItsSocket) {
  ScratchFolder runtime;
  std::filesystem::create_directories(runtime.path() + "/hypr/abc_123");
  std::ofstream(runtime.path() + "/hypr/abc_123/.socket.sock").put('\n');
  const std::string& rt = runtime.path();
  const struct {
    Environment env;
    const char* name;  // null: no client
    std::string socket;
  } CASES[] = {
      {{{"SWAYSOCK", "/run/user/1000/sway-ipc.1000.77.sock"}},
       "sway",
       "/run/user/1000/sway-ipc.1000.77.sock"},
      {{{"SWAYSOCK", "/s.sock"}, {"HYPRLAND_INSTANCE_SIGNATURE", "abc_123"}}, "sway", "/s.sock"},
      {{{"HYPRLAND_INSTANCE_SIGNATURE", "abc_123"}, {"XDG_RUNTIME_DIR", rt}},
       "Hyprland",
       rt + "/hypr/abc_123/.socket.sock"},
      // Where older Hyprlands kept it.
      {{{"HYPRLAND_INSTANCE_SIGNATURE", "other"}, {"XDG_RUNTIME_DIR", rt}},
       "Hyprland",
       "/tmp/hypr/other/.socket.sock"},
      {{{"HYPRLAND_INSTANCE_SIGNATURE", "abc_123"}}, "Hyprland", "/tmp/hypr/abc_123/.socket.sock"},
      {{{"HYPRLAND_INSTANCE_SIGNATURE", "../../run/user/0/x"}, {"XDG_RUNTIME_DIR", rt}},
       nullptr,
       ""},
      {{{"HYPRLAND_INSTANCE_SIGNATURE", "abc/123"}}, nullptr, ""},
      {{{"HYPRLAND_INSTANCE_SIGNATURE", ".."}}, nullptr, ""},
      {{{"HYPRLAND_INSTANCE_SIGNATURE", ""}}, nullptr, ""},
      {{{"SWAYSOCK", ""}}, nullptr, ""},
      {{{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", rt}}, nullptr, ""},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(::testing::PrintToString(c.env));
    const auto ipc = wayland::compositorIpcFor(c.env, std::nullopt, 1).ipc;
    if (!c.name) {
      EXPECT_EQ(ipc, nullptr) << ipc->name() << " at " << ipc->socketPath();
      continue;
    }
    ASSERT_NE(ipc, nullptr);
    EXPECT_EQ(ipc->name(), c.name);
    EXPECT_EQ(ipc->socketPath(), c.socket);
  }
}

// ---- a real sway

std::string footLog(const SwaySession& sway) {
  std::ifstream in(sway.home() + "/foot.log");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WaylandCompositorIpc, ARealSwayListsAClientsWindowAndItsOutput) {
  SwaySession sway;
  if (!sway.installed()) GTEST_SKIP() << sway.problem();
  ASSERT_TRUE(sway.available()) << sway.problem();
  const auto ipc = wayland::compositorIpcFor({{"SWAYSOCK", sway.swaySock()}}, std::nullopt, 5).ipc;
  ASSERT_NE(ipc, nullptr);

  EXPECT_EQ(ipc->outputs(),
            std::optional(std::vector<IpcOutput>{{"HEADLESS-1", {0, 0, 1280, 800}, 1, true}}));

  const pid_t foot = sway.spawn({"foot", "--title", "corvane-probe", "cat"}, {{"LANG", "C.UTF-8"}},
                                sway.home() + "/foot.log");
  ASSERT_GT(foot, 0);
  std::optional<IpcView> probe;
  ASSERT_TRUE(eventually(10, [&] {
    const auto views = ipc->views();
    if (!views) return false;
    for (const IpcView& view : *views) {
      if (view.title == "corvane-probe") probe = view;
    }
    return probe.has_value();
  })) << footLog(sway);
  EXPECT_EQ(probe->appId, "foot");
  // spawn() execs foot in place (setpriv switches the user first), so sway sees the same pid.
  EXPECT_EQ(probe->pid, foot);
  EXPECT_TRUE(probe->focused);
  const Rect screen{0, 0, 1280, 800};
  EXPECT_GT(probe->rect.width, 0);
  EXPECT_GT(probe->rect.height, 0);
  EXPECT_EQ(intersection(probe->rect, screen), probe->rect);

  // With a border, the content sits inside the container by the border's width on every side.
  ASSERT_TRUE(sway.swaymsg({"[title=corvane-probe]", "border", "pixel", "10"}).has_value());
  EXPECT_TRUE(eventually(5, [&] {
    const auto views = ipc->views();
    return views && views->size() == 1 && views->front().rect == Rect{10, 10, 1260, 780};
  })) << ::testing::PrintToString(ipc->views());
}

}  // namespace
}  // namespace corvane::testing
