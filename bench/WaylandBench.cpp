// type_text of 500 characters and capture_window of a 390 x 844 window through the server on a
// private headless sway, beside `wtype` of the same text into the same window and `grim -g` of
// the same rectangle, each started as a process, with the ratios.
// Usage: wayland_bench <calls> -- <corvane-mcp>
// Prints two lines.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTiming.hpp"
#include "Eventually.hpp"
#include "Subprocess.hpp"
#include "SwaySession.hpp"

using corvane::bench::Clock;
using corvane::bench::median;
using corvane::testing::Subprocess;
using corvane::testing::SwaySession;

namespace {

constexpr std::size_t CHARACTERS = 500;

bool answered(Subprocess& server) {
  const auto line = server.readLine(std::chrono::seconds(60));
  if (line && line->find("\"isError\":false") != std::string::npos) return true;
  std::fprintf(stderr, "wayland_bench: %s\n", line ? line->c_str() : "(no answer)");
  return false;
}

// Median time of `runs` runs of a command as sway's user, to its exit.
std::optional<double> commandTime(SwaySession& sway, const std::vector<std::string>& argv, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    const auto status = sway.wait(sway.spawn(argv), 60);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
    times.push_back(corvane::bench::msSince(start));
  }
  return median(times);
}

std::string beside(const char* what, double ours, const std::optional<double>& theirs) {
  char text[128];
  if (!theirs) {
    std::snprintf(text, sizeof text, "; %s did not run (not installed?)", what);
  } else {
    std::snprintf(text, sizeof text, "; %s %.1f ms (%.1fx)", what, *theirs, *theirs / ours);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: wayland_bench <calls> -- <corvane-mcp>\n");
    return 2;
  }
  const int calls = std::max(1, std::atoi(argv[1]));
  SwaySession sway;
  if (!sway.available()) {
    std::printf("wayland: skipped (%s)\n", sway.problem().c_str());
    return 0;
  }
  // Tall enough for a phone-sized window of 390 x 844 points.
  sway.swaymsg({"output HEADLESS-1 resolution 1280x1024"});
  sway.swaymsg({"for_window [title=\"Bench\"] \"floating enable, resize set 390 844, move position 0 0\""});
  sway.spawn({"foot", "--title", "Bench", "-o", "colors.background=336699", "cat"}, {{"LANG", "C.UTF-8"}});
  if (!corvane::testing::eventually(10, [&] {
        return sway.swaymsg({"-t", "get_tree"}).value_or("").find("Bench") != std::string::npos;
      })) {
    std::fprintf(stderr, "wayland_bench: the window did not appear\n");
    return 1;
  }
  Subprocess server({argv[3]}, {{"CORVANE_MCP_PLATFORM", "wayland"},
                                {"XDG_RUNTIME_DIR", sway.runtimeDir()},
                                {"WAYLAND_DISPLAY", sway.waylandDisplay()},
                                {"SWAYSOCK", sway.swaySock()},
                                {"DISPLAY", std::nullopt}});
  int id = 1;
  server.write(corvane::bench::toolCall(id++, "select_window", R"({"app":"foot"})"));
  if (!answered(server)) {
    std::fprintf(stderr, "wayland_bench: select_window failed\n");
    return 1;
  }

  const std::string text = corvane::bench::typingText(CHARACTERS);
  std::vector<double> typing;
  for (int i = 0; i < calls; ++i) {
    const auto start = Clock::now();
    server.write(corvane::bench::toolCall(id++, "type_text", R"({"text":")" + text + R"(","per_key_delay_ms":0})"));
    if (!answered(server)) {
      std::fprintf(stderr, "wayland_bench: type_text failed\n");
      return 1;
    }
    typing.push_back(corvane::bench::msSince(start));
  }
  std::printf("wayland type_text 500 characters: ours %.1f ms%s\n", median(typing),
              beside("wtype", median(typing), commandTime(sway, {"wtype", text}, std::max(3, calls / 4))).c_str());

  std::vector<double> capturing;
  for (int i = 0; i < calls; ++i) {
    const auto start = Clock::now();
    server.write(corvane::bench::toolCall(id++, "capture_window", "{}"));
    if (!answered(server)) {
      std::fprintf(stderr, "wayland_bench: capture_window failed\n");
      return 1;
    }
    capturing.push_back(corvane::bench::msSince(start));
  }
  const std::string shot = sway.home() + "/grim.png";
  std::printf("wayland capture_window 390x844: ours %.1f ms%s\n", median(capturing),
              beside("grim -g", median(capturing),
                     commandTime(sway, {"grim", "-g", "0,0 390x844", shot}, std::max(3, calls / 2)))
                  .c_str());
  return 0;
}
