// check_access: the permission diagnosis that never fails, over the server's own dispatch.

#include <gtest/gtest.h>

#include "mcp/McpServer.hpp"
#include "platform/NoDesktop.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "tools/AccessTools.hpp"

namespace corvane {
namespace {

class CheckAccess : public ::testing::Test {
 protected:
  CheckAccess() { use(std::make_unique<NoDesktop>("no desktop chosen yet", "corvane-mcp")); }

  // The tool over `chosen`, on a fresh server.
  void use(std::unique_ptr<Platform> chosen) {
    server.reset();
    platform = std::move(chosen);
    server = std::make_unique<MCPServer>("corvane-mcp", "2.1.5", "");
    registerAccessTools(*server, *platform, settings);
  }

  sim::SimDesktop& start(bool accessibility, bool screenRecording, bool grantAtPrompt) {
    sim::Scenario s;
    s.grants = {accessibility, screenRecording, grantAtPrompt, grantAtPrompt};
    s.responsible.kind = sim::Responsible::Kind::other;
    s.responsible.pid = 4242;
    s.responsible.name = "Claude";
    auto desktop = std::make_unique<sim::SimDesktop>(s, sim::SimOptions{.keepJournal = true});
    sim::SimDesktop& ref = *desktop;
    use(std::move(desktop));
    return ref;
  }

  // The call's result: whether it failed, and its text read back as JSON when it is JSON.
  struct Outcome {
    bool isError = false;
    std::string text;
    JSON report;
  };
  Outcome call(JSON arguments) {
    const JSON response = *server->handle(JSON::object(
        {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
         {"params", JSON::object({{"name", "check_access"}, {"arguments", std::move(arguments)}})}}));
    const JSON result = *response["result"];
    Outcome out;
    out.isError = result["isError"]->asBool();
    out.text = (*result["content"]).asArray().at(0)["text"]->asString();
    out.report = readJSON(out.text).value_or(JSON());
    return out;
  }

  static std::vector<std::string> prompts(const sim::SimDesktop& desktop) {
    std::vector<std::string> what;
    for (const JSON& line : desktop.journal()) {
      if (*line["op"] == JSON("prompt")) what.push_back(line["what"]->asString());
    }
    return what;
  }

  Settings settings;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<MCPServer> server;
};

TEST_F(CheckAccess, DescriptionAndSchema) {
  const JSON list = *server->handle(JSON::object({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}}));
  const JSON tool = (*(*list["result"])["tools"]).asArray().at(0);
  EXPECT_EQ(*tool["name"], JSON("check_access"));
  EXPECT_EQ(*tool["description"],
            JSON("Diagnose Accessibility permission, which every other tool here depends on.\n\n"
                 "Reports whether the grant is in place and, if not, which process macOS actually\n"
                 "checks (not necessarily the AI app that launched this server) plus the exact next\n"
                 "step. prompt=True asks macOS to show the grant dialog and register this server in\n"
                 "the Accessibility list.\n\n"
                 "Also reports Screen Recording, which is a separate grant and gates capture_window\n"
                 "and nothing else: without it every other tool here still works, so a false there is\n"
                 "a missing capability rather than a broken setup."));
  EXPECT_EQ(writeJSON(*tool["inputSchema"]),
            R"({"properties":{"prompt":{"default":false,"title":"Prompt","type":"boolean"}},"type":"object"})");
}

TEST_F(CheckAccess, WithoutPromptReportsAndChangesNothing) {
  sim::SimDesktop& desktop = start(false, false, true);
  const double before = desktop.clock().uptime();
  const Outcome out = call(JSON::object());
  EXPECT_FALSE(out.isError);
  EXPECT_EQ(*out.report["trusted"], JSON(false));
  EXPECT_EQ(*out.report["prompted"], JSON(false));
  EXPECT_EQ(*out.report["problem"], JSON("Accessibility is not granted to 'Claude'."));
  EXPECT_TRUE(out.report["next_step"]->asString().starts_with("System Settings > Privacy & Security > Accessibility: enable 'Claude'."));
  EXPECT_EQ(out.report.find("missing_desktop"), nullptr);
  EXPECT_TRUE(prompts(desktop).empty());
  EXPECT_EQ(desktop.clock().uptime(), before);
  EXPECT_FALSE(desktop.accessibilityGranted());
}

TEST_F(CheckAccess, PromptAsksForEachMissingGrantEveryTimeAndNeverFails) {
  sim::SimDesktop& desktop = start(false, false, false);
  for (int round = 1; round <= 2; ++round) {
    const double before = desktop.clock().uptime();
    const Outcome out = call(JSON::object({{"prompt", true}}));
    EXPECT_FALSE(out.isError) << out.text;
    EXPECT_EQ(*out.report["prompted"], JSON(true));
    EXPECT_EQ(*out.report["trusted"], JSON(false));
    EXPECT_EQ(*out.report["screen_recording"], JSON(false));
    EXPECT_EQ(prompts(desktop).size(), 2u * round);
    EXPECT_DOUBLE_EQ(desktop.clock().uptime() - before, 0.8);
  }
  EXPECT_EQ(prompts(desktop), (std::vector<std::string>{"accessibility", "screenRecording",
                                                         "accessibility", "screenRecording"}));
}

TEST_F(CheckAccess, PromptReportsAGrantGivenAtTheDialog) {
  start(false, false, true);
  const Outcome out = call(JSON::object({{"prompt", "yes"}}));
  EXPECT_EQ(*out.report["trusted"], JSON(true));
  EXPECT_EQ(*out.report["screen_recording"], JSON(true));
  EXPECT_EQ(out.report.find("problem"), nullptr);
  EXPECT_EQ(*out.report["next_step"], JSON("Accessibility is granted. list_windows / press_keys will work."));
}

TEST_F(CheckAccess, PromptWithBothGrantsInPlaceAsksNothing) {
  sim::SimDesktop& desktop = start(true, true, false);
  const Outcome out = call(JSON::object({{"prompt", 1}}));
  EXPECT_EQ(*out.report["prompted"], JSON(true));
  EXPECT_EQ(*out.report["trusted"], JSON(true));
  EXPECT_TRUE(prompts(desktop).empty());
}

TEST_F(CheckAccess, ABadPromptArgumentIsTheOnlyFailure) {
  start(false, false, false);
  const Outcome out = call(JSON::object({{"prompt", "sure"}}));
  EXPECT_TRUE(out.isError);
  EXPECT_EQ(out.text, "Argument 'prompt' must be a boolean.");
}

TEST_F(CheckAccess, LogsTheTrustReadAfterThePrompt) {
  start(false, true, true);
  ::testing::internal::CaptureStderr();
  call(JSON::object({{"prompt", true}}));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.ends_with(" [corvane-mcp] check_access trusted=true responsible=Claude\n")) << err;
}

TEST_F(CheckAccess, WithoutADesktopSaysWhatIsMissing) {
  use(std::make_unique<NoDesktop>("this build has no backend for a real desktop", "corvane-mcp"));
  ::testing::internal::CaptureStderr();
  const Outcome out = call(JSON::object());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(out.isError);
  EXPECT_EQ(*out.report["trusted"], JSON(false));
  EXPECT_EQ(*out.report["missing_desktop"], JSON(*platform->missingDesktop()));
  EXPECT_EQ(*out.report["problem"], JSON("Accessibility is not granted to 'this process'."));
  EXPECT_TRUE(err.ends_with("check_access trusted=false responsible=nil\n")) << err;
}

}  // namespace
}  // namespace corvane
