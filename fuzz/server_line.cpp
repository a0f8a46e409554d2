// What a client writes to the server's standard input, normally one JSON-RPC line (a batch or
// more lines are fine), run through MCPServer::run with every tool registered on the built-in
// demo desktop of the simulated backend, virtual clock. Every input gets a fresh desktop and
// engine, so nothing carries over between inputs and memory stays flat.
//
// Checked beyond the sanitizers: every line the server writes is valid UTF-8 and one JSON text.
//
// The tools' own limits allow one press_keys call about 120,000 events (a second of work here),
// and a batch may hold many calls; an input gets a budget of events instead, so that long inputs
// do not time out. Pauses cost nothing: the clock is virtual.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/WriteAll.hpp"
#include "engine/Engine.hpp"
#include "mcp/McpServer.hpp"
#include "platform/PlatformWrapper.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "text/Unicode.hpp"
#include "tools/RegisterTools.hpp"

namespace {

using namespace corvane;

[[noreturn]] void violated(const char* what, std::string_view line) {
  const int shown = static_cast<int>(std::min<size_t>(line.size(), 400));
  std::fprintf(stderr, "server_line: %s: %.*s\n", what, shown, line.data());
  std::abort();
}

int memoryFile(const char* name) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  return fd;
}

std::string readBack(int fd) {
  std::string out;
  ::lseek(fd, 0, SEEK_SET);
  char chunk[65536];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<size_t>(n));
  return out;
}

// Posted events are counted; past the budget a post throws, which ends the tool call with an
// error result like any other failure.
class BudgetedDesktop final : public PlatformWrapper, Events {
 public:
  static constexpr std::int64_t EVENT_BUDGET = 200000;

  explicit BudgetedDesktop(Platform& inner) : PlatformWrapper(inner) {}

  Events& events() override { return *this; }

  bool postToPid(Pid pid, const Event& event) override {
    spend();
    return inner().events().postToPid(pid, event);
  }
  bool postToSystem(const Event& event) override {
    spend();
    return inner().events().postToSystem(event);
  }
  void warpCursor(Point point) override { inner().events().warpCursor(point); }

 private:
  void spend() {
    if (++posted_ > EVENT_BUDGET) throw std::runtime_error("the input's event budget is spent");
  }
  std::int64_t posted_ = 0;
};

struct Session {
  // Renewed for every input, so that no state carries over from one to the next.
  std::unique_ptr<sim::SimDesktop> desktop;
  std::unique_ptr<BudgetedDesktop> budgeted;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<MCPServer> server;

  void reset() {
    server.reset();  // its tools refer to the engine
    engine.reset();  // it refers to the desktop
    budgeted.reset();
    desktop = std::make_unique<sim::SimDesktop>(sim::demoScenario());
    budgeted = std::make_unique<BudgetedDesktop>(*desktop);
    Settings settings;
    // As an installed entry runs: input goes to the phone window unless another is selected.
    settings.defaultApp = "Corvane";
    settings.defaultWindow = "iPhone";
    engine = std::make_unique<Engine>(*budgeted, settings, [](std::string_view) {});
    server = std::make_unique<MCPServer>("corvane-mcp", "fuzz", "Use the tools.");
    registerTools(*server, *engine);
    // The output is a memory file: it never closes, so this would be a bug in the harness.
    server->onOutputClosed = [] { violated("output closed", ""); };
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Session session;
  session.reset();

  const int in = memoryFile("fuzz-in");
  const int out = memoryFile("fuzz-out");
  if (!writeAll(in, std::string_view(reinterpret_cast<const char*>(data), size))) std::abort();
  ::lseek(in, 0, SEEK_SET);
  session.server->run(in, out);
  const std::string written = readBack(out);
  ::close(in);
  ::close(out);

  std::string_view rest = written;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) violated("unterminated answer", rest);
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (!text::isValidUtf8(line)) violated("answer is not UTF-8", line);
    if (!readJSON(line)) violated("answer is not JSON", line);
  }
  return 0;
}
