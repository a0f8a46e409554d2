// Whole-process figures for an MCP server on stdio: cold start (exec until the initialize
// response arrives) and throughput of pipelined ping requests through one process.
// Usage: process_bench <runs> <pings> -- <command> [args...]
// Prints one line: "cold_start_ms=<median> ping_rps=<rate> ping_us=<per request>".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Subprocess.hpp"

using corvane::testing::Subprocess;
using Clock = std::chrono::steady_clock;

namespace {

const std::string INITIALIZE =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
    R"("capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})" "\n";

double coldStartMs(const std::vector<std::string>& command) {
  const auto start = Clock::now();
  Subprocess server(command);
  server.write(INITIALIZE);
  if (!server.readLine(std::chrono::seconds(30))) {
    std::fprintf(stderr, "no initialize response\n");
    std::exit(1);
  }
  const auto elapsed = Clock::now() - start;
  server.wait();
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Sends every ping at once and reads every answer; returns the seconds from the first write
// to the last answer.
double pingSeconds(const std::vector<std::string>& command, int pings) {
  Subprocess server(command);
  server.write(INITIALIZE);
  server.readLine(std::chrono::seconds(30));
  server.write(R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n");
  std::string batch;
  for (int i = 1; i <= pings; ++i)
    batch += R"({"jsonrpc":"2.0","id":)" + std::to_string(i) + R"(,"method":"ping"})" "\n";
  const auto start = Clock::now();
  // Write and read interleaved in chunks so neither pipe fills up.
  const size_t chunk = 64 * 1024;
  int answered = 0;
  for (size_t off = 0; off < batch.size(); off += chunk) {
    server.write(batch.substr(off, chunk));
    while (answered < pings && server.readLine(std::chrono::milliseconds(0))) ++answered;
  }
  while (answered < pings) {
    if (!server.readLine(std::chrono::seconds(30))) {
      std::fprintf(stderr, "missing ping responses\n");
      std::exit(1);
    }
    ++answered;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  server.wait();
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[3]) != "--") {
    std::fprintf(stderr, "usage: process_bench <runs> <pings> -- <command> [args...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int pings = std::atoi(argv[2]);
  const std::vector<std::string> command(argv + 4, argv + argc);

  std::vector<double> starts;
  for (int i = 0; i < runs; ++i) starts.push_back(coldStartMs(command));
  std::sort(starts.begin(), starts.end());
  const double median = starts[starts.size() / 2];

  const double seconds = pingSeconds(command, pings);
  std::printf("cold_start_ms=%.2f ping_rps=%.0f ping_us=%.2f\n", median, pings / seconds,
              seconds * 1e6 / pings);
  return 0;
}
