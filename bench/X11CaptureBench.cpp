// Capture on a private Xvfb: ours in process (grab, PNG, Base64) beside the screenshot commands
// for the same rectangle, as ratios. The rectangles are painted on the root window with
// photo-like content (gradients and noise) or flat colours.
//
//   x11_capture_bench [runs]      prints one line per size and content

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "XvfbSession.hpp"
#include "os/SystemProcess.hpp"
#include "platform/x11/X11Backend.hpp"
#include "text/Base64.hpp"

namespace {

using corvane::testing::XvfbSession;

double medianMs(int runs, const std::function<bool()>& once) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!once()) return -1;
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void paint(const std::string& display, int width, int height, bool photo) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return;
  const int screen = DefaultScreen(d);
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, 0,
                               static_cast<char*>(std::malloc(std::size_t(width) * height * 4)),
                               width, height, 32, 0);
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned long pixel = 0x3366cc;
      if (photo) {
        const unsigned noise = random() % 24;
        const unsigned r = (x * 255 / width + noise) & 0xff, g = (y * 255 / height + noise) & 0xff,
                       b = ((x + y) * 127 / (width + height) + noise * 2) & 0xff;
        pixel = (r << 16) | (g << 8) | b;
      } else if (y > height / 2) {
        pixel = 0xeeeeee;
      }
      XPutPixel(image, x, y, pixel);
    }
  }
  XPutImage(d, DefaultRootWindow(d), DefaultGC(d, screen), image, 0, 0, 0, 0, width, height);
  XSync(d, False);
  XDestroyImage(image);
  XCloseDisplay(d);
}

bool onPath(const std::string& program) { return !corvane::testing::findProgram(program).empty(); }

bool run(const std::vector<std::string>& argv, const std::string& display) {
  std::map<std::string, std::string> env = corvane::testing::ourEnvironment();
  env["DISPLAY"] = display;
  corvane::testing::ChildOptions options;
  options.environment = std::move(env);
  corvane::testing::ChildProcess child(argv, options);
  const auto status = child.wait(60);
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  corvane::os::keepLargeBlocks();  // as the server role does at start
  XvfbSession desktop(false);
  if (!desktop.available()) {
    std::printf("x11 capture: skipped (%s)\n", desktop.problem().c_str());
    return 0;
  }
  corvane::Connection connection = corvane::x11::connect({{"DISPLAY", desktop.display()}});
  if (!connection.platform) return 1;
  corvane::Capture& capture = connection.platform->capture();
  const std::string file = "/tmp/corvane-x11-bench-" + std::to_string(getpid()) + ".png";

  struct Size {
    int width, height;
  };
  for (const Size size : {Size{390, 844}, Size{780, 1688}}) {
    for (const bool photo : {true, false}) {
      paint(desktop.display(), size.width, size.height, photo);
      std::size_t bytes = 0;
      const double ours = medianMs(runs, [&] {
        const corvane::Rect all{0, 0, double(size.width), double(size.height)};
        if (capture.captureRect(all, file, {}).status != 0) return false;
        std::ifstream in(file, std::ios::binary);
        std::stringstream png;
        png << in.rdbuf();
        bytes = png.str().size();
        return !corvane::text::base64Encode(png.str()).empty();
      });
      char head[128];
      std::snprintf(head, sizeof head, "%dx%d %s: ours %.1f ms (%zu kB)", size.width, size.height,
                    photo ? "photo" : "flat", ours, bytes / 1024);
      std::string line = head;
      const std::string geometry = std::to_string(size.width) + "x" + std::to_string(size.height) + "+0+0";
      const std::string area = "0,0," + std::to_string(size.width) + "," + std::to_string(size.height);
      const std::pair<std::string, std::vector<std::string>> peers[] = {
          {"import", {"import", "-window", "root", "-crop", geometry, "png:" + file}},
          {"scrot", {"scrot", "-o", "-a", area, file}},
          {"maim", {"maim", "-u", "-g", geometry, file}},
      };
      for (const auto& [name, command] : peers) {
        if (!onPath(command[0])) {
          line += "; " + name + " not installed";
          continue;
        }
        const auto& argv = command;  // clang 14 cannot capture a structured binding
        const double theirs = medianMs(std::max(3, runs / 4), [&] { return run(argv, desktop.display()); });
        char ratio[96];
        std::snprintf(ratio, sizeof ratio, "; %s %.1f ms (%.1fx)", name.c_str(), theirs, theirs / ours);
        line += ratio;
      }
      std::printf("%s\n", line.c_str());
    }
  }
  std::remove(file.c_str());
  return 0;
}
