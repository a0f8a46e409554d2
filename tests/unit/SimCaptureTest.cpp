// Screen capture on the simulated desktop: real PNGs at the scale of the screen under the
// rectangle, and every scripted way a capture fails.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "SimFixture.hpp"
#include "platform/Png.hpp"
#include "os/SystemProcess.hpp"

namespace corvane::sim {
namespace {

class SimCapture : public SimFixture {
 protected:
  void SetUp() override {
    // Not through the desktop: tests change the scenario before its first use.
    path = os::temporaryDirectory() + "cvmcp-sim-test-" + std::to_string(getpid()) +
           ".png";
  }
  void TearDown() override { std::filesystem::remove(path); }

  std::optional<std::string> file() {
    if (!std::filesystem::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  int capture(Rect r) { return desk().capture().captureRect(r, path, {}).status; }

  std::string path;
};

TEST_F(SimCapture, AWindowCapturesAtItsScreensScale) {
  ASSERT_EQ(capture({100, 80, 390, 844}), 0);
  const auto bytes = file();
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(readPngSize(*bytes), (PixelSize{780, 1688}));
  const auto line = lines("capture").at(0);
  EXPECT_EQ(*line.find("result"), JSON("image"));
  EXPECT_EQ(*line.find("scale"), JSON(2));
  EXPECT_EQ(*line.find("w"), JSON(390));
}

TEST_F(SimCapture, TheScreenShowingMostOfTheRectangleSetsTheScale) {
  scenario.screens = {{{0, 0, 1512, 982}, 2}, {{1512, 0, 1920, 1080}, 1}};
  ASSERT_EQ(capture({1500, 100, 100, 50}), 0);  // 12 points on the first, 88 on the second
  EXPECT_EQ(readPngSize(file().value()), (PixelSize{100, 50}));
  ASSERT_EQ(capture({1450, 100, 100, 50}), 0);
  EXPECT_EQ(readPngSize(file().value()), (PixelSize{200, 100}));
}

TEST_F(SimCapture, ARectangleOffEveryScreenFailsAndWritesNothing) {
  EXPECT_EQ(capture({5000, 5000, 10, 10}), 1);
  EXPECT_FALSE(file().has_value());
  EXPECT_EQ(capture({10, 10, 0.5, 10}), 1) << "less than a whole point";
}

struct ScriptCase {
  const char* name;
  CaptureScript script;
  int status;
  std::optional<size_t> fileSize;  // none: no file
  bool png;
};

class CaptureScripts : public SimCapture, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(CaptureScripts, FailAsScripted) {
  scenario.capture = GetParam().script;
  EXPECT_EQ(capture({100, 80, 390, 844}), GetParam().status);
  const auto bytes = file();
  EXPECT_EQ(bytes.has_value(), GetParam().fileSize.has_value());
  if (bytes && GetParam().fileSize) {
    EXPECT_EQ(bytes->size(), *GetParam().fileSize);
    EXPECT_EQ(readPngSize(*bytes).has_value(), GetParam().png);
  }
}

using O = CaptureScript::Outcome;
INSTANTIATE_TEST_SUITE_P(
    Sim, CaptureScripts,
    ::testing::Values(ScriptCase{"exitStatus", {O::exitStatus, 3}, 3, std::nullopt, false},
                      ScriptCase{"noFile", {O::noFile, 1}, 0, std::nullopt, false},
                      ScriptCase{"emptyFile", {O::emptyFile, 1}, 0, 0u, false},
                      ScriptCase{"notPng", {O::notPng, 1}, 0, 32u, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(SimCapture, ACommandThatCannotStartIsAnError) {
  scenario.capture = {O::cannotStart, 1};
  EXPECT_THROW(capture({100, 80, 390, 844}), std::system_error);
  EXPECT_FALSE(file().has_value());
  EXPECT_EQ(*lines("capture").at(0).find("result"), JSON("cannotStart"));
}

TEST_F(SimCapture, TheTimelineChangesWhatLaterCapturesDo) {
  scenario.timeline.push_back(
      {.at = 1, .change = {.what = change::SetCapture{{O::exitStatus, 7}}}});
  EXPECT_EQ(capture({100, 80, 10, 10}), 0);
  sleep(1);
  EXPECT_EQ(capture({100, 80, 10, 10}), 7);
}

}  // namespace
}  // namespace corvane::sim
