// The simulated desktop's capture of the demo phone window (390 x 844 points at scale 2, so
// 780 x 1688 pixels) in mouse mode with the phone's pointer showing: drawing the pixels, and
// drawing them and encoding the PNG.

#include <benchmark/benchmark.h>

#include "platform/Png.hpp"
#include "platform/sim/SimRender.hpp"
#include "platform/sim/SimWorld.hpp"

namespace {

using namespace corvane;
using namespace corvane::sim;

constexpr Rect PHONE{100, 80, 390, 844};
constexpr Pid MIRROR = 501;

void bringPhoneIntoMouseMode(SimWorld& w) {
  w.apply({.pid = MIRROR, .what = change::Activate{}});
  w.deliver(MIRROR, Event::flagsChanged(59, EventFlag::control));
  w.deliver(MIRROR, Event::flagsChanged(58, EventFlag::control | EventFlag::option));
  w.deliver(MIRROR, Event::flagsChanged(58, EventFlag::control));
  w.deliver(MIRROR, Event::flagsChanged(59, 0));
  Event step = Event::mouse(EventType::mouseMoved, PHONE.centre(), 0);
  step.deltaX = 5;
  step.deltaY = 5;
  w.deliver(MIRROR, step);
}

const SimWorld& phoneInMouseMode() {
  static SimWorld world(demoScenario(), SimOptions{});
  static const bool ready = (bringPhoneIntoMouseMode(world), true);
  (void)ready;
  return world;
}

void renderPhoneWindow(benchmark::State& state) {
  const SimWorld& world = phoneInMouseMode();
  for (auto _ : state) benchmark::DoNotOptimize(renderScreen(world, PHONE, 780, 1688, 2));
}
BENCHMARK(renderPhoneWindow)->Unit(benchmark::kMillisecond);

void renderAndEncodePhoneWindow(benchmark::State& state) {
  const SimWorld& world = phoneInMouseMode();
  for (auto _ : state) {
    benchmark::DoNotOptimize(encodeRgbPng(780, 1688, renderScreen(world, PHONE, 780, 1688, 2)));
  }
}
BENCHMARK(renderAndEncodePhoneWindow)->Unit(benchmark::kMillisecond);

}  // namespace

// main: ServerAllocatorMain.cpp.
