// The setup window's grant row on X11: an X server without XTEST is named with its fix, and no
// button offers to ask for a grant X does not have; with XTEST there is nothing to ask for.

#include <gtest/gtest.h>

#include "ScratchHome.hpp"
#include "XvfbSession.hpp"
#include "platform/x11/X11Backend.hpp"
#include "setup/SetupModel.hpp"

namespace corvane::testing {
namespace {

TEST(X11SetupGrant, WithoutXTestTheRowNamesTheExtensionAndItsFix) {
  ScratchHome home;  // the model reads the AI apps' files: none of the user's
  XvfbSession bare(false, {"-extension", "XTEST"});
  if (!bare.installed()) GTEST_SKIP() << bare.problem();
  ASSERT_TRUE(bare.available()) << bare.problem();
  const Connection connection = x11::connect({{"DISPLAY", bare.display()}});
  ASSERT_TRUE(connection.platform);
  const SetupModel model(*connection.platform);
  EXPECT_FALSE(model.trusted());
  ASSERT_TRUE(model.missingCapability());
  EXPECT_EQ(model.missingCapability()->problem,
            "The X server at DISPLAY=" + bare.display() +
                " lacks the XTEST extension, so no key or pointer input can be sent.");
  EXPECT_EQ(model.missingCapability()->fix,
            "Start the X server with the XTEST extension enabled (Xorg and Xvfb have it unless "
            "started with -extension XTEST), then restart this server.");
}

TEST(X11SetupGrant, WithXTestThereIsNothingToAskFor) {
  ScratchHome home;
  XvfbSession desktop(false);
  if (!desktop.installed()) GTEST_SKIP() << desktop.problem();
  ASSERT_TRUE(desktop.available()) << desktop.problem();
  const Connection connection = x11::connect({{"DISPLAY", desktop.display()}});
  ASSERT_TRUE(connection.platform);
  const SetupModel model(*connection.platform);
  EXPECT_TRUE(model.trusted());
  EXPECT_EQ(model.missingCapability(), std::nullopt);
}

}  // namespace
}  // namespace corvane::testing
