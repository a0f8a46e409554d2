// Capture on a private Xvfb: statuses, clipping, and files that are not what they seem.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PngPixels.hpp"
#include "XvfbSession.hpp"
#include "platform/x11/X11Backend.hpp"
#include "platform/x11/X11Capture.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

TEST(X11Pixels, BgrxRowsBecomeRgbWithThePaddingSkipped) {
  // Two pixels a row, rows padded to 12 bytes.
  const std::uint8_t bgrx[] = {1, 2, 3, 0, 4, 5, 6, 0, 9, 9, 9, 9,
                               7, 8, 9, 0, 10, 11, 12, 0, 9, 9, 9, 9};
  const std::vector<std::uint8_t> expected{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  EXPECT_EQ(bgrxToRgb(bgrx, 2, 2, 12), expected);
}

class X11CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop.installed()) GTEST_SKIP() << desktop.problem();
    ASSERT_TRUE(desktop.available()) << desktop.problem();
    connection = x11::connect({{"DISPLAY", desktop.display()}});
    ASSERT_TRUE(connection.platform) << connection.reason;
    fs::create_directories(scratch);
  }
  void TearDown() override { fs::remove_all(scratch); }

  Capture& capture() { return connection.platform->capture(); }

  testing::XvfbSession desktop{false};
  Connection connection;
  fs::path scratch = fs::temp_directory_path() / ("corvane-x11-capture-" + std::to_string(getpid()));
};

TEST_F(X11CaptureTest, ARectangleIsClippedToTheScreenAndOneOffItFails) {
  const std::string path = scratch / "shot.png";
  const CaptureResult clipped = capture().captureRect({1270.5, 1000, 50, 50}, path, {});
  ASSERT_EQ(clipped.status, CaptureStatus::ok);
  EXPECT_EQ(clipped.shown, (Rect{1270, 1000, 10, 24}));
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const auto image = decodePng(bytes.str());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 10u);  // 1270 to the screen's edge at 1280
  EXPECT_EQ(image->height, 24u);
  for (const Rect& off : {Rect{2000, 0, 50, 50}, Rect{0, 0, std::nan(""), 50}}) {
    const CaptureResult result = capture().captureRect(off, path, {});
    EXPECT_EQ(result.status, CaptureStatus::offScreen);
    EXPECT_EQ(result.failure, CaptureFailure::offScreen);
  }
}

TEST_F(X11CaptureTest, NeverWritesThroughALinkOrIntoAFifo) {
  const fs::path victim = scratch / "victim";
  std::ofstream(victim) << "keep";
  const fs::path link = scratch / "link.png";
  fs::create_symlink(victim, link);
  const fs::path fifo = scratch / "fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& path : {link, fifo}) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(capture().captureRect({0, 0, 20, 20}, path, {}).status, CaptureStatus::writeFailed);
  }
  std::ifstream in(victim);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
}

TEST_F(X11CaptureTest, ALostServerIsAStatusNotACrash) {
  desktop.killServer();
  EXPECT_EQ(capture().captureRect({0, 0, 20, 20}, scratch / "shot.png", {}).status, CaptureStatus::noServer);
  EXPECT_TRUE(connection.platform->missingDesktop().has_value());
  EXPECT_TRUE(connection.platform->windowServer().windowList().empty());
}

}  // namespace
}  // namespace corvane
