// capture_window through the server on a private Xvfb with openbox, a 390 x 844 window with
// photo-like and one with flat content, beside scrot, maim -u and ImageMagick's import grabbing
// the same rectangle, as ratios; once with the default settings and once with
// KEYS_FOCUS_SETTLE_MS=0 (the server's own work, without the pause after focusing).
// Usage: x11_capture_call_bench <calls> -- <corvane-mcp>
// Prints one line per content and setting.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BenchTiming.hpp"
#include "Subprocess.hpp"
#include "XvfbSession.hpp"

using corvane::testing::Subprocess;
using corvane::testing::XvfbSession;
using corvane::bench::Clock;
using corvane::bench::median;
using corvane::bench::msSince;

namespace {

constexpr int WIDTH = 390, HEIGHT = 844;

// The answer's size when it is a success.
std::optional<std::size_t> answered(Subprocess& server) {
  const auto line = server.readLine(std::chrono::seconds(60));
  if (!line || line->find("\"isError\":false") == std::string::npos) return std::nullopt;
  return line->size();
}

bool onPath(const std::string& program) { return !corvane::testing::findProgram(program).empty(); }

bool startClient(XvfbSession& desktop, const std::string& title, int x, bool photo) {
  const std::string ready = "/tmp/corvane-x11-capture-call-" + std::to_string(getpid()) + title;
  std::vector<std::string> argv{CORVANE_X_CLIENT, "--class", "Bench " + title, "--ready", ready};
  if (photo) argv.push_back("--photo");
  for (const std::string& a : {title, std::to_string(x), std::string("40"), std::to_string(WIDTH),
                               std::to_string(HEIGHT), std::string("3366cc"), std::string("eeeeee")})
    argv.push_back(a);
  argv.insert(argv.end() - 7, "--window");
  desktop.spawn(argv);
  const bool up = corvane::testing::eventually(10, [&] { return std::filesystem::exists(ready); });
  std::filesystem::remove(ready);
  return up;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: x11_capture_call_bench <calls> -- <corvane-mcp>\n");
    return 2;
  }
  const int calls = std::max(1, std::atoi(argv[1]));
  const std::string binary = argv[3];
  XvfbSession desktop;
  if (!desktop.available()) {
    std::printf("x11 capture_window: skipped (%s)\n", desktop.problem().c_str());
    return 0;
  }
  const std::pair<const char*, int> windows[] = {{"Photo", 20}, {"Flat", 440}};
  if (!startClient(desktop, "Photo", 20, true) || !startClient(desktop, "Flat", 440, false)) return 1;
  const std::string file = "/tmp/corvane-x11-capture-call-" + std::to_string(getpid()) + ".png";

  // The screenshot commands on the same rectangle, once per window: they do not depend on our
  // settings.
  std::map<std::string, std::string> peersText;
  for (const auto& [title, x] : windows) {
    const std::string geometry = std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + "+" +
                                 std::to_string(x) + "+40";
    const std::string area = std::to_string(x) + ",40," + std::to_string(WIDTH) + "," + std::to_string(HEIGHT);
    const std::pair<std::string, std::vector<std::string>> peers[] = {
        {"scrot", {"scrot", "-o", "-a", area, file}},
        {"maim", {"maim", "-u", "-g", geometry, file}},
        {"import", {"import", "-window", "root", "-crop", geometry, "png:" + file}},
    };
    for (const auto& [name, command] : peers) {
      if (!onPath(command[0])) {
        peersText[title] += "; " + name + " not installed";
        continue;
      }
      std::vector<double> times;
      for (int i = 0; i < std::max(3, calls); ++i) {
        const auto start = Clock::now();
        desktop.wait(desktop.spawn(command), 60);
        times.push_back(msSince(start));
      }
      peersText[title] += "; " + name + " " + std::to_string(median(times)).substr(0, 6) + " ms";
      peersText[title + name] = std::to_string(median(times));
    }
  }

  for (const char* settle : {"default", "0"}) {
    std::map<std::string, std::optional<std::string>> env{
        {"CORVANE_MCP_PLATFORM", "x11"}, {"DISPLAY", desktop.display()}};
    if (std::string(settle) == "0") env["KEYS_FOCUS_SETTLE_MS"] = "0";
    Subprocess server({binary}, env);
    int id = 1;
    for (const auto& [title, x] : windows) {
      server.write(corvane::bench::toolCall(id++, "select_window", R"({"app":"Bench )" + std::string(title) + R"("})"));
      if (!answered(server)) return 1;
      std::vector<double> times;
      std::size_t bytes = 0;
      for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        server.write(corvane::bench::toolCall(id++, "capture_window", "{}"));
        const auto size = answered(server);
        if (!size) return 1;
        times.push_back(msSince(start));
        bytes = *size;
      }
      const double ours = median(times);
      std::string line = std::string(title) + " " + std::to_string(WIDTH) + "x" +
                         std::to_string(HEIGHT) + ", settle " + settle + ": capture_window " +
                         std::to_string(ours).substr(0, 6) + " ms (answer " +
                         std::to_string(bytes / 1024) + " kB)" + peersText[title];
      if (peersText.count(std::string(title) + "scrot")) {
        char ratio[64];
        std::snprintf(ratio, sizeof ratio, "; %.1fx faster than scrot",
                      std::stod(peersText[std::string(title) + "scrot"]) / ours);
        line += ratio;
      }
      std::printf("%s\n", line.c_str());
    }
  }
  std::remove(file.c_str());
  return 0;
}
