// The capture limits as the environment sets them: whole numbers in range are taken, anything
// else leaves the default (no limit) and one line for the log that names the setting.

#include <gtest/gtest.h>

#include "keys/Config.hpp"

namespace corvane {
namespace {

TEST(CaptureLimitSettings, WholeNumbersInRangeAreTakenAndTheRestRefusedByName) {
  const struct {
    const char* edge;  // nullptr: unset
    const char* bytes;
    std::uint32_t maxEdge;
    std::uint64_t maxBytes;
    std::vector<std::string> refused;
  } CASES[] = {
      {nullptr, nullptr, 0, 0, {}},
      {"1568", "700000", 1568, 700000, {}},
      {" 64\n", "1", 64, 1, {}},
      {"", " ", 0, 0, {}},
      {"32768", "1073741824", 32768, std::uint64_t{1} << 30, {}},
      {"abc", "1e6",
       0, 0,
       {"CORVANE_MCP_CAPTURE_MAX_EDGE='abc' is not a whole number from 64 to 32768; using the "
        "default, no limit",
        "CORVANE_MCP_CAPTURE_MAX_BYTES='1e6' is not a whole number from 1 to 1073741824; using "
        "the default, no limit"}},
      {"0", "-5",
       0, 0,
       {"CORVANE_MCP_CAPTURE_MAX_EDGE='0' is not a whole number from 64 to 32768; using the "
        "default, no limit",
        "CORVANE_MCP_CAPTURE_MAX_BYTES='-5' is not a whole number from 1 to 1073741824; using the "
        "default, no limit"}},
      {"63", "99999999999999999999999",
       0, 0,
       {"CORVANE_MCP_CAPTURE_MAX_EDGE='63' is not a whole number from 64 to 32768; using the "
        "default, no limit",
        "CORVANE_MCP_CAPTURE_MAX_BYTES='99999999999999999999999' is not a whole number from 1 to "
        "1073741824; using the default, no limit"}},
      {"40000", "1500.5",
       0, 0,
       {"CORVANE_MCP_CAPTURE_MAX_EDGE='40000' is not a whole number from 64 to 32768; using the "
        "default, no limit",
        "CORVANE_MCP_CAPTURE_MAX_BYTES='1500.5' is not a whole number from 1 to 1073741824; using "
        "the default, no limit"}},
  };
  for (const auto& c : CASES) {
    Environment env{{"KEYS_DEFAULT_APP", "Corvane"}};
    if (c.edge) env["CORVANE_MCP_CAPTURE_MAX_EDGE"] = c.edge;
    if (c.bytes) env["CORVANE_MCP_CAPTURE_MAX_BYTES"] = c.bytes;
    const Settings s = readSettings(env);
    EXPECT_EQ(s.captureMaxEdge, c.maxEdge) << (c.edge ? c.edge : "unset");
    EXPECT_EQ(s.captureMaxBytes, c.maxBytes) << (c.bytes ? c.bytes : "unset");
    EXPECT_EQ(s.refused, c.refused);
  }
}

TEST(CaptureLimitSettings, ALongOrBrokenValueIsShownShortAndReadable) {
  const Settings s = readSettings({{"CORVANE_MCP_CAPTURE_MAX_EDGE", std::string(100, '9') + "\xff"}});
  ASSERT_EQ(s.refused.size(), 1u);
  EXPECT_EQ(s.refused[0], "CORVANE_MCP_CAPTURE_MAX_EDGE='" + std::string(40, '9') +
                              "...' is not a whole number from 64 to 32768; using the default, no limit");
}

}  // namespace
}  // namespace corvane
