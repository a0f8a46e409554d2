// Relative movement through the server's request handling: nudge_mouse on the simulated
// desktop's demo phone (virtual clock, no journal), so the mode checks before and after cost no
// real time and what is measured is the server's own work. nudge400 sends 400 events (400 units
// in steps of 1, gap_ms 0); nudge1 sends one and is the cost of the call around the events, so
// (nudge400 - nudge1) / 399 is the time per event.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.hpp"
#include "json/Json.hpp"
#include "mcp/McpServer.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "tools/RegisterTools.hpp"

namespace {

using corvane::JSON;

// A server over the demo desktop with the phone selected and in mouse mode.
struct PhoneServer {
  corvane::sim::SimDesktop desktop{corvane::sim::demoScenario(), corvane::sim::SimOptions{}};
  corvane::Engine engine{desktop, corvane::Settings{}, [](std::string_view) {}};
  corvane::MCPServer server{"corvane-mcp", "bench", ""};

  PhoneServer() {
    corvane::registerTools(server, engine);
    call("list_windows", JSON::object());
    call("select_window", JSON::object({{"app", "Corvane"}, {"title_contains", "iPhone"}}));
  }

  JSON call(std::string_view tool, JSON arguments) {
    const JSON request = JSON::object(
        {{"jsonrpc", "2.0"},
         {"id", 1},
         {"method", "tools/call"},
         {"params", JSON::object({{"name", tool}, {"arguments", std::move(arguments)}})}});
    return *server.handle(request);
  }
};

void nudge(benchmark::State& state) {
  const auto units = static_cast<double>(state.range(0));
  PhoneServer phone;
  const JSON arguments =
      JSON::object({{"dx", units}, {"dy", 0}, {"step", 1}, {"gap_ms", 0}});
  const std::int64_t before = phone.desktop.postedEvents();
  const JSON first = phone.call("nudge_mouse", arguments);
  if (first.find("result")->find("isError")->asBool()) {
    state.SkipWithError("nudge_mouse failed");
    return;
  }
  const double events = static_cast<double>(phone.desktop.postedEvents() - before);
  for (auto _ : state) benchmark::DoNotOptimize(phone.call("nudge_mouse", arguments));
  state.counters["events"] = events;
  state.counters["per_event"] = benchmark::Counter(
      events, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(nudge)->Name("nudge1")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(nudge)->Name("nudge400")->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
