// The disclaimed relaunch as an AI app sees it: the server is started over pipes on the
// simulated desktop, which names another process as responsible and really starts the copy.
// The journal says what was spawned; the copy's own environment is read from /proc.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Subprocess.hpp"
#include "json/Json.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::optional<std::string>>;

// A scenario file and a journal in a directory of their own.
class RelaunchDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("corvane-relaunch-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The server's environment for a scenario with these extra members.
  Env desktop(const std::string& members = "") {
    const fs::path scenario = dir_ / "scenario.json";
    std::ofstream(scenario) << R"({"responsible": {"pid": 4242, "name": "Claude",)"
                            << R"( "bundleId": "com.example.claude", "path": "/Apps/Claude"})"
                            << members << "}";
    fs::remove(journalPath());
    return {{"CORVANE_MCP_PLATFORM", "sim"},
            {"CORVANE_MCP_SIM", scenario.string()},
            {"CORVANE_MCP_SIM_JOURNAL", journalPath()},
            {"CORVANE_MCP_DISCLAIMED", std::nullopt},
            {"CORVANE_MCP_NO_DISCLAIM", std::nullopt},
            {"CORVANE_MCP_SIM_DISCLAIMED", std::nullopt}};
  }
  std::string journalPath() const { return (dir_ / "journal.jsonl").string(); }

  std::vector<JSON> journal(std::string_view op) const {
    std::vector<JSON> lines;
    std::ifstream in(journalPath());
    for (std::string line; std::getline(in, line);) {
      const auto value = readJSON(line);
      if (value && *(*value)["op"] == JSON(op)) lines.push_back(*value);
    }
    return lines;
  }

  // The copy's pid, once the journal has it and the copy has said it is serving.
  pid_t copyPid(Subprocess& server) {
    EXPECT_TRUE(server.waitForStderr("starting v2.1.5"));
    // The copy may start before its parent has journaled the spawn: wait for that line too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto spawns = journal("spawn");
    while (spawns.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      spawns = journal("spawn");
    }
    if (spawns.size() != 1 || !spawns[0].find("pid")) return -1;
    return static_cast<pid_t>(spawns[0]["pid"]->asNumber());
  }

 private:
  fs::path dir_;
};

std::vector<std::string> environmentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::vector<std::string> entries;
  for (std::string entry; std::getline(in, entry, '\0');) entries.push_back(entry);
  return entries;
}

pid_t parentOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fields after the command's closing parenthesis: state, then the parent's pid.
  std::istringstream rest(all.substr(all.rfind(')') + 1));
  std::string state;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(RelaunchDesktop, AWholeSessionRunsThroughTheCopy) {
  Subprocess server({binaryPath()}, desktop());
  const pid_t copy = copyPid(server);
  ASSERT_GT(copy, 0);
  EXPECT_EQ(parentOf(copy), server.pid());
  const auto env = environmentOf(copy);
  EXPECT_EQ(std::count_if(env.begin(), env.end(),
                          [](const std::string& e) { return e.starts_with("CORVANE_MCP_DISCLAIMED="); }),
            1);
  EXPECT_NE(std::find(env.begin(), env.end(), "CORVANE_MCP_DISCLAIMED=1"), env.end());

  server.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})" "\n");
  const auto init = server.readLine();
  ASSERT_TRUE(init);
  EXPECT_NE(init->find(R"("name":"corvane-mcp")"), std::string::npos);
  server.write(R"({"jsonrpc":"2.0","id":2,"method":"ping"})" "\n");
  EXPECT_EQ(server.readLine(), R"({"id":2,"jsonrpc":"2.0","result":{}})");
  // The grants now belong to the copy itself.
  server.write(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"check_access"}})" "\n");
  const auto access = server.readLine();
  ASSERT_TRUE(access);
  const auto text = (*(*readJSON(*access))["result"])["content"]->asArray().at(0)["text"];
  const JSON report = readJSON(text->asString()).value_or(JSON());
  const JSON holder = *report["grant_applies_to"];
  EXPECT_EQ(*holder["is_self"], JSON(true)) << *access;
  EXPECT_EQ(*holder["pid"], JSON(copy));
  EXPECT_EQ(*holder["name"], JSON("corvane-mcp"));
  EXPECT_TRUE(server.waitForStderr("check_access trusted=true responsible=corvane-mcp\n"));

  const auto end = server.wait();
  EXPECT_EQ(end.status, 0);
  // One copy, which did not relaunch again, and which answers for itself.
  EXPECT_EQ(journal("spawn").size(), 1u);
  EXPECT_EQ(journal("start").size(), 2u);
  EXPECT_EQ(count(end.err, "starting v2.1.5"), 1u);
  EXPECT_EQ(count(end.err, "[corvane-mcp] simulated desktop: "), 1u) << end.err;
  EXPECT_NE(end.err.find("responsible=corvane-mcp\n"), std::string::npos) << end.err;
  EXPECT_NE(end.err.find("stdin closed; exiting\n"), std::string::npos);
}

TEST_F(RelaunchDesktop, TheSwitchesThatKeepOneProcess) {
  const std::pair<Env, bool> cases[] = {
      {{{"CORVANE_MCP_NO_DISCLAIM", "1"}}, false},
      {{{"CORVANE_MCP_DISCLAIMED", ""}}, false},
      {{{"CORVANE_MCP_NO_DISCLAIM", "yes"}}, true},
      {{{"CORVANE_MCP_NO_DISCLAIM", "0"}}, true},
  };
  for (const auto& [extra, relaunches] : cases) {
    Env env = desktop();
    for (const auto& [name, value] : extra) env[name] = value;
    const std::string label = extra.begin()->first + "=" + *extra.begin()->second;
    const auto end = runToEnd({binaryPath()}, "", env);
    EXPECT_EQ(end.status, 0) << label;
    EXPECT_EQ(journal("spawn").size(), relaunches ? 1u : 0u) << label;
    EXPECT_NE(end.err.find(relaunches ? "responsible=corvane-mcp\n" : "responsible=Claude\n"),
              std::string::npos)
        << label << "\n" << end.err;
  }
}

TEST_F(RelaunchDesktop, WhenTheCopyCannotBeStartedTheServerGoesOnInPlace) {
  const std::pair<std::string, std::string> cases[] = {
      {R"(, "disclaim": "missing")",
       " [corvane-mcp] cannot disclaim responsibility on this macOS; permissions apply to the launching app\n"},
      {R"(, "disclaim": "fail")",
       " [corvane-mcp] disclaimed relaunch failed (Permission denied); continuing in-process\n"},
  };
  for (const auto& [members, logged] : cases) {
    Subprocess server({binaryPath()}, desktop(members));
    server.write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    EXPECT_EQ(server.readLine(), R"({"id":1,"jsonrpc":"2.0","result":{}})") << members;
    const auto end = server.wait();
    EXPECT_EQ(end.status, 0) << members;
    EXPECT_NE(end.err.find(logged), std::string::npos) << end.err;
    EXPECT_NE(end.err.find("responsible=Claude\n"), std::string::npos) << end.err;
  }
}

TEST_F(RelaunchDesktop, ACopyKilledBySigkillEndsTheParentWith137) {
  Subprocess server({binaryPath()}, desktop());
  const pid_t copy = copyPid(server);
  ASSERT_GT(copy, 0);
  ASSERT_EQ(kill(copy, SIGKILL), 0);
  const auto end = server.waitKeepingStdinOpen();
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, 137);
}

TEST_F(RelaunchDesktop, TerminationSignalsToTheParentReachTheCopy) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    Subprocess server({binaryPath()}, desktop());
    const pid_t copy = copyPid(server);
    ASSERT_GT(copy, 0);
    server.write(R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n");
    ASSERT_TRUE(server.readLine());
    server.sendSignal(sig);
    // Standard input stays open: only the forwarded signal can end the copy, and its orderly
    // shutdown ends it with 0, which the parent passes on.
    const auto end = server.waitKeepingStdinOpen();
    EXPECT_EQ(end.signal, 0) << sig;
    EXPECT_EQ(end.status, 0) << sig;
    EXPECT_EQ(end.err.find("stdin closed"), std::string::npos) << sig << "\n" << end.err;
  }
}

TEST_F(RelaunchDesktop, TheDoctorReportsTheCopyAndItsStatusReachesTheCaller) {
  const auto end = runToEnd({binaryPath(), "--doctor"}, "", desktop(R"(, "grants": {"accessibility": false})"));
  EXPECT_EQ(end.status, 1);
  const auto spawns = journal("spawn");
  ASSERT_EQ(spawns.size(), 1u);
  const std::string copy = writeJSON(*spawns[0]["pid"]).value_or("?");
  EXPECT_NE(end.out.find("  macOS checks          : corvane-mcp (pid " + copy + ")\n"), std::string::npos)
      << end.out;
  EXPECT_NE(end.out.find("  executable            : " + fs::canonical(binaryPath()).string() + "\n"),
            std::string::npos)
      << end.out;
  EXPECT_TRUE(end.out.ends_with("  After prompt: still denied\n")) << end.out;
}

TEST_F(RelaunchDesktop, TheDoctorListsTenWindowsNumberedAsTheServerWould) {
  std::string windows;
  for (int i = 1; i <= 12; ++i) {
    windows += std::string(i > 1 ? ", " : "") + R"({"title": "Note )" + std::to_string(i) + R"("})";
  }
  const std::string apps = R"(, "apps": [{"pid": 700, "name": "Notes", "bundleId": "com.example.notes",)"
                           R"( "windows": [)" + windows + "]}]";
  const auto end = runToEnd({binaryPath(), "--doctor"}, "", desktop(apps));
  EXPECT_EQ(end.status, 0) << end.err;
  std::string expected = "\n  Visible windows       : 12\n";
  for (int i = 1; i <= 10; ++i) {
    const std::string id = "w" + std::to_string(i);
    expected += "    " + id + std::string(4 - id.size(), ' ') + " Notes" + std::string(23, ' ') +
                " Note " + std::to_string(i) + "\n";
  }
  EXPECT_TRUE(end.out.ends_with(expected)) << end.out;
  EXPECT_TRUE(end.out.starts_with("corvane-mcp doctor (v2.1.5)\n  Accessibility granted : YES\n")) << end.out;
}

}  // namespace
}  // namespace corvane::testing
