// Asking for the X11 backend by name when it cannot connect: the reason reaches the sentence.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/PlatformFactory.hpp"

#ifdef CORVANE_HAS_X11

namespace corvane {
namespace {

// A display number with no server behind it: no socket and no lock file.
std::string unusedDisplay() {
  for (int n = 900; n < 1000; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
        !std::filesystem::exists("/tmp/.X" + number + "-lock")) {
      return ":" + number;
    }
  }
  return ":999";
}

TEST(X11Connect, AskedForByNameItFailsWithTheReason) {
  const std::string nowhere = unusedDisplay();
  struct Case {
    Environment env;
    std::string reason;
  };
  const Case cases[] = {
      {{}, "DISPLAY is not set"},
      {{{"DISPLAY", " "}}, "DISPLAY is not set"},
      {{{"WAYLAND_DISPLAY", "wayland-0"}},
       "DISPLAY is not set (this session is Wayland without XWayland)"},
      {{{"DISPLAY", nowhere}}, "the X server at DISPLAY=" + nowhere + " does not answer"},
  };
  for (Case c : cases) {
    c.env["CORVANE_MCP_PLATFORM"] = "x11";
    const auto platform = makePlatform(c.env, "corvane-mcp");
    EXPECT_EQ(platform->description(),
              "no desktop: the x11 backend that CORVANE_MCP_PLATFORM asks for cannot start (" +
                  c.reason + ")");
    EXPECT_TRUE(platform->missingDesktop().has_value());
  }
}

}  // namespace
}  // namespace corvane

#endif
