// Hot paths of every request: reading a line into a JSON value, dispatching it, writing the answer.

#include <benchmark/benchmark.h>

#include "json/Json.hpp"
#include "mcp/McpServer.hpp"

namespace {

const std::string CALL =
    R"({"jsonrpc":"2.0","id":42,"method":"tools/call","params":{"name":"type_text",)"
    R"("arguments":{"text":"Hello, world! \u00e9\u2603","per_key_delay_ms":0,"window_id":"w1"}}})";

void readRequest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(corvane::readJSON(CALL));
}
BENCHMARK(readRequest);

void writeResponse(benchmark::State& state) {
  const corvane::JSON response = corvane::MCPServer::result(
      42, corvane::JSON::object({{"content", corvane::JSON::array({corvane::JSON::object(
                                                 {{"type", "text"}, {"text", "Typed 13 chars in Demo"}})})},
                                 {"isError", false}}));
  for (auto _ : state) benchmark::DoNotOptimize(corvane::writeJSON(response));
}
BENCHMARK(writeResponse);

// A capture's answer: 650 kB of Base64 in one string, as for a photo-like 390 x 844 window.
void writeCaptureResponse(benchmark::State& state) {
  std::string data(650 << 10, 'A');
  for (size_t i = 0; i < data.size(); ++i) data[i] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef0123456789+/"[i * 7 % 44];
  const corvane::JSON response = corvane::MCPServer::result(
      42, corvane::JSON::object(
              {{"content", corvane::JSON::array({corvane::JSON::object({{"type", "image"},
                                                                        {"mimeType", "image/png"},
                                                                        {"data", data}})})},
               {"isError", false}}));
  for (auto _ : state) benchmark::DoNotOptimize(corvane::writeJSON(response));
}
BENCHMARK(writeCaptureResponse)->Unit(benchmark::kMillisecond);

void handlePing(benchmark::State& state) {
  corvane::MCPServer server("corvane-mcp", "2.1.5", "");
  const corvane::JSON ping = *corvane::readJSON(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  for (auto _ : state) benchmark::DoNotOptimize(server.handle(ping));
}
BENCHMARK(handlePing);

}  // namespace

BENCHMARK_MAIN();
