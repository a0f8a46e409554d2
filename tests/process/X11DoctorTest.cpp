// --doctor on a real X desktop: a private Xvfb with and without a window manager and XTEST.
// The report names the backend, the display, the manager and each extension, and its status
// says whether input can be sent.

#include <gtest/gtest.h>

#include "SimSession.hpp"
#include "XvfbSession.hpp"

namespace corvane::testing {
namespace {

struct DoctorCase {
  const char* name;
  bool windowManager;
  std::vector<std::string> serverArguments;
  int status;
  std::vector<std::string> lines;  // each found in the report, in this order
};

class X11Doctor : public ::testing::TestWithParam<DoctorCase> {};

TEST_P(X11Doctor, NamesWhatTheDesktopIsAndOffers) {
  const DoctorCase& c = GetParam();
  XvfbSession desktop(c.windowManager, c.serverArguments);
  if (!desktop.installed()) GTEST_SKIP() << desktop.problem();
  ASSERT_TRUE(desktop.available()) << desktop.problem();
  const auto r = runToEnd({binaryPath(), "--doctor"}, "", x11ServerEnv(desktop.display()));
  EXPECT_EQ(r.status, c.status) << r.out;
  std::vector<std::string> expected{"  Backend         : X11\n",
                                    "  Display         : " + desktop.display() + "\n"};
  expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  size_t at = 0;
  for (const std::string& line : expected) {
    const size_t found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
    at = found + line.size();
  }
  EXPECT_EQ(r.out.find("Accessibility"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("macOS"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, X11Doctor,
    ::testing::Values(
        DoctorCase{"openbox", true, {}, 0,
                   {"  Window manager  : Openbox\n", "  XTEST           : present\n",
                    "  Visible windows : 0\n"}},
        DoctorCase{"noManager", false, {}, 0,
                   {"  Window manager  : none - ", "Fix: start an EWMH window manager",
                    "  XTEST           : present\n"}},
        DoctorCase{"noXTest", true, {"-extension", "XTEST"}, 1,
                   {"  Window manager  : Openbox\n",
                    "  XTEST           : MISSING - No key or pointer input can be sent.\n",
                    "Fix: Start the X server without -extension XTEST",
                    "  Visible windows : 0\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::testing
