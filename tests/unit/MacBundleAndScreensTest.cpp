// The macOS backend's arithmetic and texts that need no Mac: display scales and order, the
// flip between AppKit's and our origin, the screencapture command line, and the app bundle's
// Info.plist.

#include <gtest/gtest.h>


#include "platform/macos/portable/InfoPlist.hpp"
#include "platform/macos/portable/MacScreenMath.hpp"
#include "platform/macos/portable/ScreencaptureCommand.hpp"

namespace corvane::macos {
namespace {

TEST(MacScreens, TheScaleIsPixelsOverPointsAndOneWhenUnknown) {
  EXPECT_EQ(backingScale(2880, 1440), 2.0);
  EXPECT_EQ(backingScale(1920, 1920), 1.0);
  EXPECT_EQ(backingScale(3456, 1728), 2.0);
  EXPECT_DOUBLE_EQ(backingScale(2560, 1920), 2560.0 / 1920.0);
  EXPECT_EQ(backingScale(0, 1440), 1.0);
  EXPECT_EQ(backingScale(2880, 0), 1.0);
}

TEST(MacScreens, TheMainDisplayComesFirstAndTheOthersKeepTheirOrder) {
  EXPECT_EQ(primaryFirst({7, 3, 9, 4}, 9), (std::vector<std::uint32_t>{9, 7, 3, 4}));
  EXPECT_EQ(primaryFirst({7, 3}, 7), (std::vector<std::uint32_t>{7, 3}));
  EXPECT_EQ(primaryFirst({7, 3}, 5), (std::vector<std::uint32_t>{7, 3})) << "main not active";
  EXPECT_TRUE(primaryFirst({}, 1).empty());
}

TEST(MacScreens, FlippingBetweenBottomLeftAndTopLeftOriginsIsItsOwnInverse) {
  const double primaryHeight = 900;
  struct Case {
    Rect bottomLeft;
    Rect topLeft;
  };
  const Case cases[] = {
      {{0, 0, 1440, 900}, {0, 0, 1440, 900}},             // the primary screen itself
      {{200, 450, 400, 300}, {200, 150, 400, 300}},       // a window on it
      {{1440, -180, 1920, 1080}, {1440, 0, 1920, 1080}},  // a taller screen to the right
      {{0, 900, 1440, 900}, {0, -900, 1440, 900}},        // a screen above the primary
  };
  for (const Case& c : cases) {
    EXPECT_EQ(flipVertically(c.bottomLeft, primaryHeight), c.topLeft);
    EXPECT_EQ(flipVertically(c.topLeft, primaryHeight), c.bottomLeft);
  }
}

TEST(MacScreencapture, TheCommandTakesTruncatedWholePointsInOneArgument) {
  EXPECT_EQ(screencaptureArguments({120.9, 80.2, 390.99, 844}, "/tmp/x.png"),
            (std::vector<std::string>{"/usr/sbin/screencapture", "-x", "-o", "-R120,80,390,844",
                                      "/tmp/x.png"}));
  // Toward zero on the left of the origin too, and never "-0".
  EXPECT_EQ(screencaptureArguments({-10.7, -0.4, 5.5, 1}, "p")[3], "-R-10,0,5,1");
  // A path with blanks stays one argument; nothing goes through a shell.
  EXPECT_EQ(screencaptureArguments({0, 0, 1, 1}, "/a b/c;d.png")[4], "/a b/c;d.png");
}

TEST(MacBundle, TheInfoPlistNamesTheExecutableIdVersionAndStartsAsABackgroundAgent) {
  BundleInfo info;
  info.version = "2.1.5";
  const std::string plist = infoPlistText(info);
  EXPECT_EQ(plist.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist", 0), 0u);
  for (const char* entry : {
           "<key>CFBundleExecutable</key>\n\t<string>corvane-mcp</string>",
           "<key>CFBundleIdentifier</key>\n\t<string>com.corvanemcp.CorvaneMCP</string>",
           "<key>CFBundleName</key>\n\t<string>CorvaneMCP</string>",
           "<key>CFBundlePackageType</key>\n\t<string>APPL</string>",
           "<key>CFBundleShortVersionString</key>\n\t<string>2.1.5</string>",
           "<key>CFBundleVersion</key>\n\t<string>2.1.5</string>",
           "<key>LSMinimumSystemVersion</key>\n\t<string>13.0</string>",
           "<key>LSUIElement</key>\n\t<true/>",
           "<key>NSPrincipalClass</key>\n\t<string>NSApplication</string>",
       }) {
    EXPECT_NE(plist.find(entry), std::string::npos) << entry;
  }
  EXPECT_TRUE(plist.ends_with("</dict>\n</plist>\n"));
}

TEST(MacBundle, ValuesAreEscapedSoTheyCannotBreakTheXml) {
  BundleInfo info;
  info.name = "A&B <Tools>";
  info.version = "1.0";
  const std::string plist = infoPlistText(info);
  EXPECT_NE(plist.find("<string>A&amp;B &lt;Tools&gt;</string>"), std::string::npos);
  EXPECT_EQ(plist.find("A&B"), std::string::npos);
}

}  // namespace
}  // namespace corvane::macos
