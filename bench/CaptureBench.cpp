// capture_window of the demo's phone window (390 x 844 points on a scale-2 screen) on the
// simulated desktop with the virtual clock, so the mode checks' pauses cost nothing and what
// is left is the server's own work. The whole call from request to response, then its parts:
// the capture (the simulated desktop renders the screen and encodes the PNG), decoding the PNG
// to check it, and the Base64 of the image item.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Engine.hpp"
#include "mcp/McpServer.hpp"
#include "platform/CaptureSizing.hpp"
#include "platform/Png.hpp"
#include "os/SystemProcess.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "text/Base64.hpp"
#include "tools/RegisterTools.hpp"

namespace {

using namespace corvane;

const Rect PHONE{100, 80, 390, 844};

// The demo with the phone window selected, behind a server with every tool registered.
struct PhoneServer {
  sim::SimDesktop desktop{sim::demoScenario(), sim::SimOptions{}};
  Engine engine{desktop, Settings{}, [](std::string_view) {}};
  MCPServer server{"corvane-mcp", "bench", ""};

  PhoneServer() {
    registerTools(server, engine);
    call("select_window", JSON::object({{"app", "Corvane"}, {"title_contains", "iPhone"}}));
  }

  JSON call(std::string_view tool, JSON arguments = JSON::object()) {
    return *server.handle(JSON::object(
        {{"jsonrpc", "2.0"},
         {"id", 1},
         {"method", "tools/call"},
         {"params", JSON::object({{"name", tool}, {"arguments", std::move(arguments)}})}}));
  }
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One capture's PNG, as the parts below work on it.
std::string phonePng(PhoneServer& phone) {
  const std::string path = os::temporaryDirectory() + "cvmcp-bench-shot.png";
  phone.desktop.capture().captureRect(PHONE, path, {});
  std::string png = readFile(path);
  std::filesystem::remove(path);
  return png;
}

void captureWindowCall(benchmark::State& state) {
  PhoneServer phone;
  for (auto _ : state) {
    const JSON response = phone.call("capture_window");
    if (response.find("result")->find("isError")->asBool()) {
      state.SkipWithError("capture_window failed");
      break;
    }
    benchmark::DoNotOptimize(response);
  }
  state.counters["png_bytes"] = static_cast<double>(phonePng(phone).size());
}
BENCHMARK(captureWindowCall)->Unit(benchmark::kMillisecond);

void captureRenderAndEncode(benchmark::State& state) {
  PhoneServer phone;
  const std::string path = os::temporaryDirectory() + "cvmcp-bench-capture.png";
  for (auto _ : state) benchmark::DoNotOptimize(phone.desktop.capture().captureRect(PHONE, path, {}));
  state.counters["png_bytes"] = static_cast<double>(readFile(path).size());
  std::filesystem::remove(path);
}
BENCHMARK(captureRenderAndEncode)->Unit(benchmark::kMillisecond);

// The encoder's share of the capture, on pixels like the phone's: flat colour with a title bar.
void encodePhoneSizedImage(benchmark::State& state) {
  const std::uint32_t width = 780, height = 1688;
  std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const bool titleBar = i < static_cast<size_t>(width) * 56 * 4;
    rgba[i] = titleBar ? 210 : 96;
    rgba[i + 1] = titleBar ? 210 : 140;
    rgba[i + 2] = titleBar ? 214 : 200;
  }
  std::string png;
  for (auto _ : state) benchmark::DoNotOptimize(png = encodePng(width, height, rgba));
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(encodePhoneSizedImage)->Unit(benchmark::kMillisecond);

// Each encoder path alone on RGB pixels of the phone capture's size: photo-like (gradients with
// up to 23 levels of noise a channel, which compress poorly) or flat (runs of a colour).
// Arguments: photo (1) or flat (0); the deflater (0 ISA-L, 1 zlib); strips (0: the default).
std::vector<std::uint8_t> benchPixels(bool photo) {
  const std::uint32_t width = 780, height = 1688;
  std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  std::uint32_t noise = 7;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      noise = noise * 1103515245 + 12345;
      const std::uint32_t n = photo ? (noise >> 16) % 24 : 0;
      p[0] = static_cast<std::uint8_t>(photo ? x * 255 / width + n : y < 56 ? 210 : 96);
      p[1] = static_cast<std::uint8_t>(photo ? y * 255 / height + n : y < 56 ? 210 : 140);
      p[2] = static_cast<std::uint8_t>(photo ? (x + y) * 127 / (width + height) + 2 * n : 200);
    }
  }
  return rgb;
}

void encodeRgb(benchmark::State& state) {
  const bool photo = state.range(0) != 0;
  const auto deflater = state.range(1) == 0 ? PngDeflater::isal : PngDeflater::zlib;
  if (!pngDeflaterAvailable(deflater)) {
    state.SkipWithError("this build has no ISA-L");
    return;
  }
  const std::vector<std::uint8_t> rgb = benchPixels(photo);
  const PngOptions options{deflater, static_cast<unsigned>(state.range(2))};
  std::string png;
  for (auto _ : state) benchmark::DoNotOptimize(png = encodeRgbPng(780, 1688, rgb, options));
  state.SetLabel(std::string(photo ? "photo " : "flat ") + pngDeflaterName(deflater) + " strips " +
                 (options.strips ? std::to_string(options.strips)
                                 : "auto=" + std::to_string(defaultStripCount(rgb.size() + 1688))));
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(encodeRgb)
    ->ArgsProduct({{1, 0}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Scaling to the long edge Claude's models work at (1568 pixels), then encoding.
void encodeWithinEdge1568(benchmark::State& state) {
  const std::vector<std::uint8_t> rgb = benchPixels(true);
  std::string png;
  for (auto _ : state) {
    benchmark::DoNotOptimize(png = encodeWithinLimits(780, 1688, rgb, {1568, 0})->png);
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(encodeWithinEdge1568)->Unit(benchmark::kMillisecond)->UseRealTime();

void decodePng(benchmark::State& state) {
  PhoneServer phone;
  const std::string png = phonePng(phone);
  for (auto _ : state) benchmark::DoNotOptimize(readPngSize(png));
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(decodePng)->Unit(benchmark::kMillisecond);

void base64(benchmark::State& state) {
  PhoneServer phone;
  const std::string png = phonePng(phone);
  for (auto _ : state) benchmark::DoNotOptimize(text::base64Encode(png));
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(base64)->Unit(benchmark::kMillisecond);

}  // namespace

// main: ServerAllocatorMain.cpp.
