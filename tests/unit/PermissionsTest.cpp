// The trust report, the responsible process it names, and the gate every window tool passes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Permissions.hpp"
#include "mcp/Tool.hpp"
#include "platform/NoDesktop.hpp"
#include "platform/sim/SimDesktop.hpp"

namespace corvane {
namespace {

std::string replaceName(std::string text, const std::string& name) {
  const std::string slot = "<name>";
  for (size_t at = text.find(slot); at != std::string::npos; at = text.find(slot, at + name.size())) {
    text.replace(at, slot.size(), name);
  }
  return text;
}

const std::string SCREEN_GRANTED = "Screen Recording is granted. capture_window will work.";
const std::string SCREEN_MISSING =
    "Screen Recording is NOT granted, so only capture_window is unavailable - every other tool "
    "works. System Settings > Privacy & Security > Screen & System Audio Recording: enable "
    "'<name>', or call check_access(prompt=True) to make macOS ask for it. Then RESTART the AI app "
    "that launched this server: a Screen Recording grant does not reach an already-running "
    "process, so enabling it alone will not flip this to true.";
const std::string AX_GRANTED = "Accessibility is granted. list_windows / press_keys will work.";
const std::string AX_PROBLEM = "Accessibility is not granted to '<name>'.";
const std::string AX_NEXT_STEP =
    "System Settings > Privacy & Security > Accessibility: enable '<name>'. If it is not listed, "
    "call check_access(prompt=True) to make macOS add it, or toggle it off and on again if it is "
    "listed but still denied. No restart of the AI app is needed after enabling.";

JSON holder(JSON name) {
  return JSON::object({{"pid", JSON(4242)},
                       {"name", std::move(name)},
                       {"bundle_id", JSON()},
                       {"path", JSON()},
                       {"is_self", JSON(false)}});
}

struct ReportCase {
  const char* label;
  JSON responsible;
  std::string shownName;
};

TEST(TrustReport, TextsForEveryCombination) {
  const ReportCase holders[] = {
      {"named app", holder(JSON("Claude")), "Claude"},
      {"no name", holder(JSON()), "this process"},
      {"name not a text", holder(JSON(7)), "this process"},
      {"lookup unavailable", JSON::object({{"pid", JSON()}, {"name", JSON()}, {"bundle_id", JSON()},
                                           {"path", JSON()}, {"is_self", JSON()}}),
       "this process"},
  };
  for (const auto& h : holders) {
    for (bool trusted : {true, false}) {
      for (bool screen : {true, false}) {
        for (bool activate : {true, false}) {
          SCOPED_TRACE(std::string(h.label) + " trusted=" + std::to_string(trusted) +
                       " screen=" + std::to_string(screen) + " activate=" + std::to_string(activate));
          const JSON report = trustReport(TrustFacts{h.responsible, trusted, screen, activate});
          JSON expected = JSON::object(
              {{"trusted", JSON(trusted)},
               {"grant_applies_to", h.responsible},
               {"activate_before_input", JSON(activate)},
               {"screen_recording", JSON(screen)},
               {"screen_recording_next_step",
                JSON(screen ? SCREEN_GRANTED : replaceName(SCREEN_MISSING, h.shownName))},
               {"next_step", JSON(trusted ? AX_GRANTED : replaceName(AX_NEXT_STEP, h.shownName))}});
          if (!trusted) expected.set("problem", replaceName(AX_PROBLEM, h.shownName));
          EXPECT_EQ(writeJSON(report, WriteMode::prettySorted), writeJSON(expected, WriteMode::prettySorted));
        }
      }
    }
  }
}

// ---- The responsible process, as the simulated desktop names it ----

sim::Responsible otherProcess(std::optional<std::string> name, std::optional<std::string> bundleId,
                              std::optional<std::string> path) {
  sim::Responsible r;
  r.kind = sim::Responsible::Kind::other;
  r.pid = 4242;
  r.name = std::move(name);
  r.bundleId = std::move(bundleId);
  r.path = std::move(path);
  return r;
}

sim::Responsible selfResponsible() {
  sim::Responsible r;
  r.kind = sim::Responsible::Kind::self;
  return r;
}

TEST(TrustReport, WhereNoGrantExistsTheMissingCapabilityAndItsFixReplaceTheSettingsSteps) {
  TrustFacts facts;
  facts.responsible = JSON::object({{"name", "corvane-mcp"}});
  facts.screenRecording = true;
  facts.missing = Accessibility::MissingCapability{"No input extension.", "Enable it."};
  const JSON report = trustReport(facts);
  EXPECT_EQ(*report.find("problem"), JSON("No input extension."));
  EXPECT_EQ(*report.find("next_step"), JSON("Enable it."));
  EXPECT_EQ(writeJSON(report)->find("System Settings"), std::string::npos);
  // Once trusted, the missing capability is not mentioned.
  facts.trusted = true;
  EXPECT_EQ(trustReport(facts).find("problem"), nullptr);
}

struct ResponsibleCase {
  const char* label;
  sim::Responsible responsible;
  std::optional<std::string> mainBundleId;
  JSON expected;  // with "self" standing for this process's pid, name and path
};

std::string ownExecutable() { return std::filesystem::canonical("/proc/self/exe").string(); }

TEST(ResponsibleApp, NamesTheProcessTheSystemAsks) {
  const std::string exe = ownExecutable();
  const std::string exeName = exe.substr(exe.rfind('/') + 1);
  const JSON allNull = JSON::object(
      {{"pid", JSON()}, {"name", JSON()}, {"bundle_id", JSON()}, {"path", JSON()}, {"is_self", JSON()}});
  const ResponsibleCase cases[] = {
      {"an app with a name", otherProcess("Claude", "com.example.claude", "/Apps/Claude.app/Contents/MacOS/Claude"),
       "com.example.self",
       JSON::object({{"pid", JSON(4242)}, {"name", JSON("Claude")}, {"bundle_id", JSON("com.example.claude")},
                     {"path", JSON("/Apps/Claude.app/Contents/MacOS/Claude")}, {"is_self", JSON(false)}})},
      {"no application record: the path names it", otherProcess({}, {}, "/usr/local/bin/node/"),
       "com.example.self",
       JSON::object({{"pid", JSON(4242)}, {"name", JSON("node")}, {"bundle_id", JSON()},
                     {"path", JSON("/usr/local/bin/node/")}, {"is_self", JSON(false)}})},
      {"an empty name: the path names it", otherProcess("", "com.example.term", "/bin/zsh"), {},
       JSON::object({{"pid", JSON(4242)}, {"name", JSON("zsh")}, {"bundle_id", JSON("com.example.term")},
                     {"path", JSON("/bin/zsh")}, {"is_self", JSON(false)}})},
      {"nothing known but the pid", otherProcess({}, {}, {}), "com.example.self",
       JSON::object({{"pid", JSON(4242)}, {"name", JSON()}, {"bundle_id", JSON()}, {"path", JSON()},
                     {"is_self", JSON(false)}})},
      {"itself, from a bundle", selfResponsible(), "com.example.self",
       JSON::object({{"pid", JSON(getpid())}, {"name", JSON(exeName)}, {"bundle_id", JSON("com.example.self")},
                     {"path", JSON(exe)}, {"is_self", JSON(true)}})},
      {"itself, no bundle", selfResponsible(), {},
       JSON::object({{"pid", JSON(getpid())}, {"name", JSON(exeName)}, {"bundle_id", JSON()},
                     {"path", JSON(exe)}, {"is_self", JSON(true)}})},
      {"no responsibility lookup", sim::Responsible{}, "com.example.self", allNull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    sim::Scenario s;
    s.responsible = c.responsible;
    s.mainBundleId = c.mainBundleId;
    sim::SimDesktop desktop(s);
    EXPECT_EQ(writeJSON(responsibleApp(desktop), WriteMode::prettySorted),
              writeJSON(c.expected, WriteMode::prettySorted));
  }
}

TEST(ResponsibleApp, AnotherProcessWithoutABundleIdNeverBorrowsOurs) {
  sim::Scenario s;
  s.responsible = otherProcess("Terminal", {}, "/bin/term");
  s.mainBundleId = "com.example.self";
  sim::SimDesktop desktop(s);
  EXPECT_TRUE(responsibleApp(desktop).find("bundle_id")->isNull());
}

TEST(TrustReport, ReadsThePlatformOnce) {
  sim::Scenario s;
  s.grants.accessibility = false;
  s.grants.screenRecording = true;
  s.responsible = otherProcess("Claude", "com.example.claude", "/x/Claude");
  sim::SimDesktop desktop(s);
  const JSON report = trustReport(desktop, true);
  EXPECT_EQ(*report["trusted"], JSON(false));
  EXPECT_EQ(*report["screen_recording"], JSON(true));
  EXPECT_EQ(*report["problem"], JSON("Accessibility is not granted to 'Claude'."));
  EXPECT_EQ(*(*report["grant_applies_to"])["pid"], JSON(4242));
}

// ---- The gate ----

class TrustGate : public ::testing::Test {
 protected:
  void start(bool granted, bool grantedAfterPrompt) {
    sim::Scenario s;
    s.grants.accessibility = granted;
    s.grants.accessibilityAfterPrompt = grantedAfterPrompt;
    s.responsible = otherProcess("Claude", "com.example.claude", "/x/Claude");
    desktop = std::make_unique<sim::SimDesktop>(s, sim::SimOptions{.keepJournal = true});
  }
  int prompts() const {
    int n = 0;
    for (const JSON& line : desktop->journal()) n += *line["op"] == JSON("prompt");
    return n;
  }
  std::string failure(TrustPrompt prompt) {
    try {
      requireTrust(*desktop, prompted, prompt);
    } catch (const ToolError& e) {
      return e.message();
    }
    return "(passed)";
  }

  std::unique_ptr<sim::SimDesktop> desktop;
  bool prompted = false;
};

TEST_F(TrustGate, PromptsOnceHoweverManyCallsFail) {
  start(false, false);
  const std::string expected = replaceName(AX_PROBLEM, "Claude") + " " + replaceName(AX_NEXT_STEP, "Claude");
  const double before = desktop->clock().uptime();
  EXPECT_EQ(failure(TrustPrompt::oncePerProcess), expected);
  EXPECT_TRUE(prompted);
  EXPECT_EQ(prompts(), 1);
  EXPECT_DOUBLE_EQ(desktop->clock().uptime() - before, 0.4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(failure(TrustPrompt::oncePerProcess), expected);
  EXPECT_EQ(prompts(), 1);
  EXPECT_DOUBLE_EQ(desktop->clock().uptime() - before, 0.4);
}

TEST_F(TrustGate, AGrantGivenAtThePromptLetsTheCallThrough) {
  start(false, true);
  EXPECT_EQ(failure(TrustPrompt::oncePerProcess), "(passed)");
  EXPECT_EQ(prompts(), 1);
  EXPECT_EQ(failure(TrustPrompt::oncePerProcess), "(passed)");
  EXPECT_EQ(prompts(), 1);
}

TEST_F(TrustGate, ChecksOnlyWhenToldNotToAsk) {
  start(false, true);
  EXPECT_NE(failure(TrustPrompt::never), "(passed)");
  EXPECT_FALSE(prompted);
  EXPECT_EQ(prompts(), 0);
}

TEST_F(TrustGate, TrustedProcessesPassWithoutAPrompt) {
  start(true, false);
  EXPECT_EQ(failure(TrustPrompt::oncePerProcess), "(passed)");
  EXPECT_FALSE(prompted);
  EXPECT_EQ(prompts(), 0);
}

TEST(TrustGateWithoutDesktop, SaysWhatIsMissingInsteadOfSystemSettings) {
  NoDesktop platform("this build has no backend for a real desktop", "corvane-mcp");
  bool prompted = false;
  try {
    requireTrust(platform, prompted, TrustPrompt::oncePerProcess);
    FAIL() << "no desktop, yet trusted";
  } catch (const ToolError& e) {
    EXPECT_EQ(e.message(), *platform.missingDesktop());
  }
}

}  // namespace
}  // namespace corvane
