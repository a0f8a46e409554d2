// type_text of 500 characters at no delay through the server on a private Xvfb with openbox,
// beside `xdotool type --delay 0` of the same text into the same window, as a ratio.
// Usage: x11_type_bench <calls> -- <corvane-mcp> [x client]
// Prints one line.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchTiming.hpp"
#include "Subprocess.hpp"
#include "XvfbSession.hpp"

using corvane::testing::Subprocess;
using corvane::testing::XvfbSession;
using corvane::bench::Clock;
using corvane::bench::median;

namespace {

constexpr std::size_t CHARACTERS = 500;

bool answered(Subprocess& server) {
  const auto line = server.readLine(std::chrono::seconds(60));
  return line && line->find("\"isError\":false") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: x11_type_bench <calls> -- <corvane-mcp>\n");
    return 2;
  }
  const int calls = std::max(1, std::atoi(argv[1]));
  const std::string binary = argv[3];
  XvfbSession desktop;
  if (!desktop.available()) {
    std::printf("x11 type_text: skipped (%s)\n", desktop.problem().c_str());
    return 0;
  }
  const std::string ready = "/tmp/corvane-x11-type-bench-" + std::to_string(getpid());
  desktop.spawn({CORVANE_X_CLIENT, "--class", "Bench Pad", "--ready", ready, "--window", "Bench",
                 "0", "0", "400", "300", "ffffff", "ffffff"});
  if (!corvane::testing::eventually(10, [&] { return std::filesystem::exists(ready); })) return 1;
  std::filesystem::remove(ready);

  Subprocess server({binary}, {{"CORVANE_MCP_PLATFORM", "x11"}, {"DISPLAY", desktop.display()}});
  int id = 1;
  server.write(corvane::bench::toolCall(id++, "select_window", R"({"app":"Bench Pad"})"));
  if (!answered(server)) return 1;
  const std::string text = corvane::bench::typingText(CHARACTERS);
  std::vector<double> ours;
  for (int i = 0; i < calls; ++i) {
    const auto start = Clock::now();
    server.write(corvane::bench::toolCall(id++, "type_text", R"({"text":")" + text + R"(","per_key_delay_ms":0})"));
    if (!answered(server)) return 1;
    ours.push_back(corvane::bench::msSince(start));
  }
  std::string line = "type_text 500 characters: ours " + std::to_string(median(ours)) + " ms";
  if (!corvane::testing::findProgram("xdotool").empty()) {
    std::vector<double> theirs;
    for (int i = 0; i < std::max(3, calls / 4); ++i) {
      const auto start = Clock::now();
      desktop.wait(desktop.spawn({"xdotool", "type", "--delay", "0", text}), 60);
      theirs.push_back(corvane::bench::msSince(start));
    }
    char ratio[96];
    std::snprintf(ratio, sizeof ratio, "; xdotool %.1f ms (%.1fx)", median(theirs),
                  median(theirs) / median(ours));
    line += ratio;
  } else {
    line += "; xdotool not installed";
  }
  std::printf("%s\n", line.c_str());
  return 0;
}
