// The Google Benchmark main of the capture benchmarks: the allocator is set up first, as the
// server role sets it up at start, so the figures are the server's.

#include <benchmark/benchmark.h>

#include "os/SystemProcess.hpp"

int main(int argc, char** argv) {
  corvane::os::keepLargeBlocks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
