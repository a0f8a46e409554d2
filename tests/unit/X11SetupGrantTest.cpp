// The setup window's words on X11: the subtitle names X11 windows, nothing is offered to
// allow, and the grant row says that the X server takes input, or names the missing XTEST
// extension with its fix.

#include <gtest/gtest.h>

#include "ScratchHome.hpp"
#include "XvfbSession.hpp"
#include "platform/x11/X11Backend.hpp"
#include "setup/SetupModel.hpp"

namespace corvane::testing {
namespace {

struct GrantCase {
  const char* name;
  std::vector<std::string> serverArguments;
  bool trusted;
};

class X11SetupGrant : public ::testing::TestWithParam<GrantCase> {};

TEST_P(X11SetupGrant, TheWordsAreTheDesktopsNotTheMacs) {
  const GrantCase& c = GetParam();
  ScratchHome home;  // the model reads the AI apps' files: none of the user's
  XvfbSession desktop(false, c.serverArguments);
  if (!desktop.installed()) GTEST_SKIP() << desktop.problem();
  ASSERT_TRUE(desktop.available()) << desktop.problem();
  const Connection connection = x11::connect({{"DISPLAY", desktop.display()}});
  ASSERT_TRUE(connection.platform);
  const SetupModel model(*connection.platform);
  EXPECT_EQ(model.subtitle(),
            "Lets AI apps send keystrokes and mouse input to Corvane and other X11 windows.");
  EXPECT_EQ(model.accessTitle(), "1. Keyboard and mouse control");
  EXPECT_EQ(model.trusted(), c.trusted);
  if (c.trusted) {
    EXPECT_EQ(model.missingCapability(), std::nullopt);
    EXPECT_EQ(model.accessOnText(),
              "The X server has the XTEST extension: keyboard and mouse input can be sent.");
    return;
  }
  ASSERT_TRUE(model.missingCapability());
  EXPECT_EQ(model.missingCapability()->problem,
            "The X server at DISPLAY=" + desktop.display() +
                " lacks the XTEST extension, so no key or pointer input can be sent.");
  EXPECT_EQ(model.missingCapability()->fix,
            "Start the X server with the XTEST extension enabled (Xorg and Xvfb have it unless "
            "started with -extension XTEST), then restart this server.");
}

INSTANTIATE_TEST_SUITE_P(XTest, X11SetupGrant,
                         ::testing::Values(GrantCase{"present", {}, true},
                                           GrantCase{"missing", {"-extension", "XTEST"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::testing
