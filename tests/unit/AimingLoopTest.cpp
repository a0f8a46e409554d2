// The loop the server's instructions teach an AI app, played by a scripted client with no model:
// find an icon in a capture, nudge, capture, read where the phone's pointer went, correct with
// the gain that movement showed, and click once the pointer is on the icon. Once at full size,
// once with captures scaled down for an app that takes smaller images: the client divides by
// the scale each capture reports, as the instructions say.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "EngineFixture.hpp"
#include "PngPixels.hpp"
#include "text/Base64.hpp"

namespace corvane::testing {
namespace {

constexpr sim::Rgb POINTER{60, 60, 60};
constexpr sim::Rgb NOTES{247, 200, 40};

class AimingLoop : public ToolFixture, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  void SetUp() override {
    scenario = sim::demoScenario();
    settings.captureMaxEdge = GetParam();
  }

  // The whole window as the client sees it, and the scale its text reports.
  RgbaImage capture() {
    const JSON request = JSON::object({
        {"jsonrpc", "2.0"},
        {"id", nextId++},
        {"method", "tools/call"},
        {"params", JSON::object({{"name", "capture_window"}, {"arguments", JSON::object()}})},
    });
    const JSON response = server->handle(request).value();
    const auto& content = response.find("result")->find("content")->asArray();
    EXPECT_EQ(content.size(), 2u);
    const std::string text = content.at(0).find("text")->asString();
    const std::string marker = "Capture scale is ";
    scale = std::stod(text.substr(text.find(marker) + marker.size()));
    const auto bytes = text::base64Decode(content.at(1).find("data")->asString());
    return decodePng(bytes.value()).value();
  }

  // The centre of the pixels of one colour (near it, where scaling blended the edges), in window
  // points; none when there are none.
  std::optional<Point> centreOf(const RgbaImage& image, sim::Rgb colour) const {
    double x = 0, y = 0, n = 0;
    auto near = [](int a, int b) { return std::abs(a - b) <= 6; };
    for (std::uint32_t py = 0; py < image.height; ++py) {
      for (std::uint32_t px = 0; px < image.width; ++px) {
        const sim::Rgb c = image.at(px, py);
        if (near(c.r, colour.r) && near(c.g, colour.g) && near(c.b, colour.b)) {
          x += px + 0.5;
          y += py + 0.5;
          ++n;
        }
      }
    }
    if (n == 0) return std::nullopt;
    return Point{x / n / scale, y / n / scale};
  }

  void nudge(double dx, double dy) {
    ok("nudge_mouse", JSON::object({{"dx", std::round(dx)}, {"dy", std::round(dy)}}));
  }

  double scale = 0;
};

TEST_P(AimingLoop, AScriptedClientReachesAnIconAndOpensIt) {
  start();
  ok("select_window", JSON::object({{"app", "Corvane"}, {"title_contains", "iPhone"}}));
  const Point target = centreOf(capture(), NOTES).value();

  // The pointer is hidden until it moves; a first small nudge shows where it is.
  nudge(10, 0);
  Point pointer = centreOf(capture(), POINTER).value();
  // Points per unit, guessed high so the first nudge falls short rather than into an edge; that
  // nudge's travel is the measurement for the next one.
  double gain = 3;

  int nudges = 1;
  while (std::hypot(target.x - pointer.x, target.y - pointer.y) > 4 && nudges < 8) {
    const double ux = (target.x - pointer.x) / gain;
    const double uy = (target.y - pointer.y) / gain;
    nudge(ux, uy);
    ++nudges;
    const Point moved = centreOf(capture(), POINTER).value();
    const double units = std::hypot(std::round(ux), std::round(uy));
    if (units > 0) gain = std::hypot(moved.x - pointer.x, moved.y - pointer.y) / units;
    pointer = moved;
  }
  EXPECT_LE(nudges, 4) << "the loop should converge in a few corrections";

  ok("click_mouse");
  const auto opened = lines("phoneApp");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].find("app")->asString(), "Notes");
  EXPECT_EQ(opened[0].find("why")->asString(), "tap");
  EXPECT_EQ(scale, GetParam() ? 1.18 : 2) << "1000 pixels for 844 points, rounded";
}

// 0: full size (780 x 1688); 1000: what an app that takes 1000 pixels a side gets (462 x 1000).
INSTANTIATE_TEST_SUITE_P(Sizes, AimingLoop, ::testing::Values(0u, 1000u));

}  // namespace
}  // namespace corvane::testing
