// list_windows through the server on a private Xvfb with openbox and many one-window apps (the
// tests' X client, one process each), beside `wmctrl -lp` listing the same windows with their
// pids, as a ratio. The first call is shown apart: later calls find the client list unchanged.
// Usage: x11_list_bench <apps> <calls> -- <corvane-mcp>
// Prints one line.

#include <X11/Xlib.h>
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
using corvane::bench::msSince;
namespace fs = std::filesystem;

namespace {

std::string listCall(int id) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"tools/call","params":{"name":"list_windows","arguments":{}}})" "\n";
}

// The number of windows in a list_windows answer (each has a "bundle_id"), or -1.
long listed(Subprocess& server) {
  const auto line = server.readLine(std::chrono::seconds(120));
  if (!line || line->find("\"isError\":false") == std::string::npos) return -1;
  long count = 0;
  for (std::size_t at = line->find("bundle_id"); at != std::string::npos; at = line->find("bundle_id", at + 1)) ++count;
  return count;
}

// How many clients the window manager lists.
long managed(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return -1;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 65536,
                     False, AnyPropertyType, &type, &format, &count, &after, &data);
  if (data) XFree(data);
  XCloseDisplay(d);
  return static_cast<long>(count);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: x11_list_bench <apps> <calls> -- <corvane-mcp>\n");
    return 2;
  }
  const int apps = std::max(1, std::atoi(argv[1]));
  const int calls = std::max(1, std::atoi(argv[2]));
  const std::string binary = argv[4];
  // Room for every app, openbox, the server and wmctrl.
  XvfbSession desktop(true, {"-maxclients", "1024"});
  if (!desktop.available()) {
    std::printf("x11 list_windows: skipped (%s)\n", desktop.problem().c_str());
    return 0;
  }
  const std::string ready = "/tmp/corvane-x11-list-bench-" + std::to_string(getpid()) + "-";
  for (int i = 0; i < apps; ++i) {
    const std::string n = std::to_string(i);
    desktop.spawn({CORVANE_X_CLIENT, "--class", "App" + n, "--ready", ready + n, "--window",
                   "Window " + n, std::to_string(i % 40 * 25), std::to_string(i / 40 * 25), "200",
                   "150", "ffffff", "ffffff"});
  }
  const bool up = corvane::testing::eventually(120, [&] {
    for (int i = 0; i < apps; ++i) {
      if (!fs::exists(ready + std::to_string(i))) return false;
    }
    return managed(desktop.display()) >= apps;
  });
  for (int i = 0; i < apps; ++i) fs::remove(ready + std::to_string(i));
  if (!up) {
    std::printf("x11 list_windows: the %d apps did not come up\n", apps);
    return 1;
  }

  Subprocess server({binary}, {{"CORVANE_MCP_PLATFORM", "x11"}, {"DISPLAY", desktop.display()}});
  // Started and connected before the clock runs: a ping is answered once the server reads.
  server.write(R"({"jsonrpc":"2.0","id":0,"method":"ping"})" "\n");
  if (!server.readLine(std::chrono::seconds(30))) return 1;
  int id = 1;
  auto start = Clock::now();
  server.write(listCall(id++));
  const long firstCount = listed(server);
  const double first = msSince(start);
  std::vector<double> ours;
  for (int i = 0; i < calls; ++i) {
    start = Clock::now();
    server.write(listCall(id++));
    if (listed(server) != firstCount) return 1;
    ours.push_back(msSince(start));
  }
  char line[256];
  std::snprintf(line, sizeof line, "list_windows, %d one-window apps (%ld listed): first %.1f ms, then %.1f ms",
                apps, firstCount, first, median(ours));
  std::string out = line;
  if (!corvane::testing::findProgram("wmctrl").empty()) {
    std::vector<double> theirs;
    for (int i = 0; i < std::max(3, calls); ++i) {
      start = Clock::now();
      desktop.wait(desktop.spawn({"wmctrl", "-lp"}), 60);
      theirs.push_back(msSince(start));
    }
    std::snprintf(line, sizeof line, "; wmctrl -lp %.1f ms (first %.2fx, then %.2fx)", median(theirs),
                  median(theirs) / first, median(theirs) / median(ours));
    out += line;
  } else {
    out += "; wmctrl not installed";
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
