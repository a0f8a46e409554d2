// The --doctor report, byte for byte, on the simulated desktop and its virtual clock.

#include <gtest/gtest.h>

#include <sstream>

#include "app/Doctor.hpp"
#include "platform/NoDesktop.hpp"
#include "platform/sim/SimDesktop.hpp"

namespace corvane {
namespace {

const std::string CLAUDE_HEADER =
    "  macOS checks          : Claude (pid 4242)\n"
    "  bundle id             : com.example.claude\n"
    "  executable            : /Apps/Claude.app/Contents/MacOS/Claude\n";

const std::string NEXT_STEP_CLAUDE =
    "System Settings > Privacy & Security > Accessibility: enable 'Claude'. If it is not listed, "
    "call check_access(prompt=True) to make macOS add it, or toggle it off and on again if it is "
    "listed but still denied. No restart of the AI app is needed after enabling.";

class Doctor : public ::testing::Test {
 protected:
  sim::Scenario scenario(bool accessibility, bool screenRecording) {
    sim::Scenario s;
    s.grants.accessibility = accessibility;
    s.grants.screenRecording = screenRecording;
    s.responsible.kind = sim::Responsible::Kind::other;
    s.responsible.pid = 4242;
    s.responsible.name = "Claude";
    s.responsible.bundleId = "com.example.claude";
    s.responsible.path = "/Apps/Claude.app/Contents/MacOS/Claude";
    return s;
  }

  // Runs the report; the listing counts how often it was asked for.
  int run(Platform& platform, std::vector<DoctorWindow> windows = {}) {
    std::ostringstream out;
    const int status = doctor(platform, [&] {
      ++listings;
      return windows;
    }, out);
    output = out.str();
    return status;
  }

  std::string output;
  int listings = 0;
};

TEST_F(Doctor, GrantedShowsTheFirstTenOfTwelveWindows) {
  sim::SimDesktop desktop(scenario(true, true));
  std::vector<DoctorWindow> windows;
  for (int i = 1; i <= 12; ++i) {
    windows.push_back({"w" + std::to_string(i), "Notes", "Page " + std::to_string(i)});
  }
  std::string expected =
      "corvane-mcp doctor (v2.1.5)\n"
      "  Accessibility granted : YES\n"
      "  Screen Recording      : YES\n" +
      CLAUDE_HEADER +
      "\n"
      "  Visible windows       : 12\n";
  for (int i = 1; i <= 10; ++i) {
    const std::string id = "w" + std::to_string(i);
    expected += "    " + id + std::string(4 - id.size(), ' ') + " Notes" + std::string(23, ' ') +
                " Page " + std::to_string(i) + "\n";
  }
  EXPECT_EQ(run(desktop, windows), 0);
  EXPECT_EQ(output, expected);
  EXPECT_EQ(listings, 1);
}

TEST_F(Doctor, WindowColumnsAreCutAndPaddedByCharacters) {
  sim::SimDesktop desktop(scenario(true, false));
  const std::vector<DoctorWindow> windows = {
      {"w1000", "An Application With A Very Long Name",
       "A title that goes on and on well past forty characters"},
      // "Café" with a combining accent is four characters in five code points.
      {"w7", "Cafe\xCC\x81", ""},
      {"w12", "Exactly Twenty-Eight Letters", "Exactly forty characters in this title!!"},
  };
  EXPECT_EQ(run(desktop, windows), 0);
  const std::string lines = output.substr(output.find("  Visible windows"));
  EXPECT_EQ(lines,
            "  Visible windows       : 3\n"
            "    w100 An Application With A Very L A title that goes on and on well past fo\n"
            "    w7   Cafe\xCC\x81" + std::string(24, ' ') + " \n"
            "    w12  Exactly Twenty-Eight Letters Exactly forty characters in this title!!\n");
  EXPECT_NE(output.find("  Screen Recording      : NO - capture_window only\n"), std::string::npos);
}

TEST_F(Doctor, WithoutTheResponsibilityLookupShowsQuestionMarks) {
  sim::Scenario s = scenario(true, true);
  s.responsible = sim::Responsible{};
  sim::SimDesktop desktop(s);
  EXPECT_EQ(run(desktop), 0);
  EXPECT_EQ(output,
            "corvane-mcp doctor (v2.1.5)\n"
            "  Accessibility granted : YES\n"
            "  Screen Recording      : YES\n"
            "  macOS checks          : ? (pid ?)\n"
            "  bundle id             : (none - not an app bundle)\n"
            "  executable            : ?\n"
            "\n"
            "  Visible windows       : 0\n");
}

struct UntrustedCase {
  const char* label;
  bool grantAtPrompt;
  std::optional<double> grantAt;  // virtual seconds after start: a grant during the pause
  const char* afterPrompt;
};

TEST_F(Doctor, UntrustedAsksOncePausesASecondAndEndsWithOne) {
  const UntrustedCase cases[] = {
      {"still denied", false, {}, "still denied"},
      {"granted at the dialog", true, {}, "granted"},
      {"granted during the pause", false, 0.5, "granted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    sim::Scenario s = scenario(false, true);
    s.responsible.bundleId.reset();
    s.responsible.path.reset();
    s.grants.accessibilityAfterPrompt = c.grantAtPrompt;
    if (c.grantAt) {
      s.timeline.push_back(
          {.at = *c.grantAt, .change = {.what = sim::change::Grant{.accessibility = true}}});
    }
    sim::SimDesktop desktop(s, sim::SimOptions{.keepJournal = true});
    const double before = desktop.clock().uptime();
    listings = 0;
    EXPECT_EQ(run(desktop), 1);
    EXPECT_EQ(output,
              "corvane-mcp doctor (v2.1.5)\n"
              "  Accessibility granted : NO\n"
              "  Screen Recording      : YES\n"
              "  macOS checks          : Claude (pid 4242)\n"
              "  bundle id             : (none - not an app bundle)\n"
              "  executable            : ?\n"
              "\n"
              "  Problem   : Accessibility is not granted to 'Claude'.\n"
              "  Next step : " + NEXT_STEP_CLAUDE + "\n"
              "\n"
              "  Requesting the system prompt now ...\n"
              "  After prompt: " + std::string(c.afterPrompt) + "\n");
    EXPECT_DOUBLE_EQ(desktop.clock().uptime() - before, 1.0);
    EXPECT_EQ(listings, 0);
    int prompts = 0;
    for (const JSON& line : desktop.journal()) prompts += *line["op"] == JSON("prompt");
    EXPECT_EQ(prompts, 1);
  }
}

TEST_F(Doctor, WithoutADesktopSaysWhatIsMissing) {
  NoDesktop platform("this build has no backend for a real desktop", "corvane-mcp");
  EXPECT_EQ(run(platform), 1);
#ifdef __APPLE__
  EXPECT_NE(output.find("\n\n  Desktop   : " + *platform.missingDesktop() +
                        "\n  Problem   : Accessibility is not granted to 'this process'.\n"),
            std::string::npos)
      << output;
  EXPECT_TRUE(output.ends_with("  After prompt: still denied\n")) << output;
#else
  // No grant to ask for off the Mac: the report says which backend is missing, and stops.
  EXPECT_EQ(output, "corvane-mcp doctor (v2.1.5)\n"
                    "  Backend         : none\n"
                    "  Desktop         : " + *platform.missingDesktop() + "\n");
  EXPECT_EQ(listings, 0);
#endif
}

}  // namespace
}  // namespace corvane
