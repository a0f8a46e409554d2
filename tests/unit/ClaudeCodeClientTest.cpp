// Claude Code, connected through its `claude` tool: the argument lists it is given, how its
// failures are reported, the line offered when it is missing, and the status read from its file.
// A fake `claude` in the scratch home records every call and exits as the test tells it.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <system_error>

#include "ScratchHome.hpp"
#include "clients/claudecode/ChildProcess.hpp"
#include "clients/claudecode/ClaudeCodeClient.hpp"

namespace corvane::testing {
namespace {

using Arguments = std::vector<std::string>;

const ServerEntry ENTRY{"/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP",
                        {{"KEYS_DEFAULT_APP", "Corvane"}}};

// Each argument ends with a NUL byte and each call with a record separator, so arguments with
// blanks, quotes or line breaks are recorded exactly.
const char* FAKE_CLAUDE = R"SH(#!/bin/sh
dir=$(dirname "$0")
printf '%s\0' "$@" >> "$dir/calls"
printf '\036' >> "$dir/calls"
[ -f "$dir/$2.out" ] && cat "$dir/$2.out"
[ -f "$dir/$2.err" ] && cat "$dir/$2.err" >&2
exit "$(cat "$dir/$2.status" 2>/dev/null || echo 0)"
)SH";

Arguments removeCall() { return {"mcp", "remove", "--scope", "user", "corvane-mcp"}; }

Arguments addCall(const ServerEntry& entry) {
  Arguments call{"mcp", "add", "--scope", "user", "corvane-mcp"};
  for (const auto& [name, value] : entry.env) {
    call.push_back("-e");
    call.push_back(name + "=" + value);
  }
  call.push_back("--");
  call.push_back(entry.command);
  return call;
}

class FakeClaude : public ::testing::Test {
 protected:
  FakeClaude() {
    home.write(".local/bin/claude", FAKE_CLAUDE);
    home.chmod(".local/bin/claude", 0755);
    home.env().set("PATH", "/usr/bin:/bin");
  }

  // What the next `claude mcp <subcommand>` prints and how it exits.
  void when(const std::string& subcommand, int status, const std::string& out,
            const std::string& err = "") const {
    home.write(".local/bin/" + subcommand + ".status", std::to_string(status));
    home.write(".local/bin/" + subcommand + ".out", out);
    home.write(".local/bin/" + subcommand + ".err", err);
  }

  std::vector<Arguments> calls() const {
    std::vector<Arguments> result;
    const std::string log = home.read(".local/bin/calls").value_or("");
    size_t start = 0;
    for (size_t end; (end = log.find('\036', start)) != std::string::npos; start = end + 1) {
      Arguments call;
      const std::string record = log.substr(start, end - start);
      for (size_t a = 0, nul; (nul = record.find('\0', a)) != std::string::npos; a = nul + 1)
        call.push_back(record.substr(a, nul - a));
      result.push_back(call);
    }
    return result;
  }

  enum class Operation { install, uninstall };
  std::string failureOf(Operation operation) const {
    try {
      if (operation == Operation::install) claude.install(ENTRY);
      else claude.uninstall();
    } catch (const InstallError& e) {
      return e.description;
    }
    return "<no error>";
  }

  ScratchHome home{HomeVariable::userHome};
  ClaudeCodeClient claude;
};

TEST_F(FakeClaude, InstallRemovesThenAddsWithEachArgumentWhole) {
  for (const std::string& command : std::vector<std::string>{
           ENTRY.command, "/Users/u/Library/Application Support/CorvaneMCP",
           R"(/tmp/it's "odd" $HOME `x` \ ; #)"}) {
    std::filesystem::remove(home.path(".local/bin/calls"));
    const ServerEntry entry{command, ENTRY.env};
    claude.install(entry);
    EXPECT_EQ(calls(), (std::vector<Arguments>{removeCall(), addCall(entry)}));
  }
}

// `claude` would store whatever bytes it got; Claude Code would then start a program that does
// not exist.
TEST_F(FakeClaude, PathThatIsNotUtf8IsRefusedBeforeTheTool) {
  try {
    claude.install({"/Applications/Corv\xe9ne/CorvaneMCP", ENTRY.env});
    ADD_FAILURE() << "installed";
  } catch (const InstallError& e) {
    EXPECT_TRUE(e.description.starts_with("The path of CorvaneMCP, /Applications/Corv\uFFFDne/"))
        << e.description;
  }
  EXPECT_TRUE(calls().empty());
}

TEST(ClaudeAddArguments, NameComesBeforeTheVariables) {
  // `claude` reads every word after -e as another variable until the next option.
  EXPECT_EQ(ClaudeCodeClient::addArguments({"/x", {{"B", "2"}, {"A", "1"}}}),
            (Arguments{"mcp", "add", "--scope", "user", "corvane-mcp", "-e", "A=1", "-e", "B=2",
                       "--", "/x"}));
}

TEST_F(FakeClaude, FailedRemoveBeforeAddIsIgnored) {
  when("remove", 1, "", "No MCP server named \"corvane-mcp\" in user scope\n");
  claude.install(ENTRY);
  EXPECT_EQ(calls().size(), 2u);
}

TEST_F(FakeClaude, FailuresCarryTheToolsTrimmedOutput) {
  const struct {
    const char* subcommand;
    std::string out, err;
    std::string message;
    Operation operation;
  } CASES[] = {
      {"add", "", "error: missing required argument 'commandOrUrl'\n",
       "claude mcp add failed: error: missing required argument 'commandOrUrl'",
       Operation::install},
      {"add", " Checking\n", "\tfailed badly \n\n",
       "claude mcp add failed: Checking\n\tfailed badly",
       Operation::install},
      {"add", "\xff\xfe\n", "", "claude mcp add failed: ", Operation::install},
      {"remove", "", "No MCP server named \"corvane-mcp\"\n",
       "claude mcp remove failed: No MCP server named \"corvane-mcp\"", Operation::uninstall},
  };
  for (const auto& c : CASES) {
    when(c.subcommand, 1, c.out, c.err);
    EXPECT_EQ(failureOf(c.operation), c.message);
    when(c.subcommand, 0, "");
  }
}

TEST_F(FakeClaude, LargeOutputDoesNotStallTheTool) {
  when("add", 3, std::string(1 << 20, 'x') + "\n", "done\n");
  const std::string message = failureOf(Operation::install);
  EXPECT_EQ(message.size(), std::string("claude mcp add failed: ").size() + (1 << 20) + 5);
  EXPECT_TRUE(message.ends_with("x\ndone")) << message.substr(message.size() - 20);
}

// A scratch home must never drive the user's real Claude Code, even with the tool at hand.
TEST_F(FakeClaude, OverriddenHomeOffersTheCommandInstead) {
  home.env().set("CORVANE_MCP_HOME", home.root());
  home.env().set("PATH", home.path(".local/bin"));
  EXPECT_EQ(failureOf(Operation::install),
            "The claude command was not found. Run this in Terminal:\n"
            "claude mcp add --scope user corvane-mcp -e KEYS_DEFAULT_APP=Corvane -- "
            "/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP");
  EXPECT_EQ(failureOf(Operation::uninstall),
            "The claude command was not found. Run this in Terminal:\n"
            "claude mcp remove --scope user corvane-mcp");
  EXPECT_TRUE(calls().empty());
}

TEST(ClaudeAddCommand, QuotesForTheShell) {
  const struct {
    ServerEntry entry;
    const char* line;
  } CASES[] = {
      {ENTRY,
       "claude mcp add --scope user corvane-mcp -e KEYS_DEFAULT_APP=Corvane -- "
       "/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP"},
      {{"/Users/u/Library/Application Support/Corvane MCP/CorvaneMCP", {}},
       "claude mcp add --scope user corvane-mcp -- "
       "'/Users/u/Library/Application Support/Corvane MCP/CorvaneMCP'"},
      {{"/tmp/it's", {{"NAME", "a b"}, {"X", ""}}},
       R"(claude mcp add --scope user corvane-mcp -e 'NAME=a b' -e X= -- '/tmp/it'\''s')"},
      {{"", {}}, "claude mcp add --scope user corvane-mcp -- ''"},
      {{"/a/b_c-1.2/@x:y=z", {}}, "claude mcp add --scope user corvane-mcp -- /a/b_c-1.2/@x:y=z"},
  };
  for (const auto& c : CASES) EXPECT_EQ(ClaudeCodeClient::addCommand(c.entry), c.line);
}

TEST(ClaudeStatus, ReadFromItsFile) {
  ScratchHome home;  // overridden: the tool is never looked up, only the file counts
  ClaudeCodeClient claude;
  EXPECT_EQ(claude.status(ENTRY), ClientStatus::notInstalled());
  const std::string ours = R"({"mcpServers": {"corvane-mcp": )";
  const struct {
    std::string text;
    ClientStatus status;
  } CASES[] = {
      {ours + R"({"type": "stdio", "command": ")" + ENTRY.command + R"("}}, "x": 1})",
       ClientStatus::connected()},
      {ours + R"({"command": "/elsewhere"}}})", ClientStatus::connectedElsewhere()},
      {ours + R"({"args": []}}})", ClientStatus::connectedElsewhere()},
      {ours + R"("/x"}})", ClientStatus::notConnected()},
      {R"({"projects": {}})", ClientStatus::notConnected()},
      {"[]", ClientStatus::notConnected()},
      {"{ // no\n}", ClientStatus::notConnected()},
      {"", ClientStatus::notConnected()},
      // Once a crash: the reader and the value recursed once per level.
      {ours + R"({"command": ")" + ENTRY.command + R"("}}, "x": )" + std::string(19000, '[') +
           std::string(19000, ']') + "}",
       ClientStatus::notConnected()},
  };
  for (const auto& c : CASES) {
    home.write(".claude.json", c.text);
    EXPECT_EQ(claude.status(ENTRY), c.status) << c.text;
  }
}

// The server role blocks or ignores the termination signals; the tool must not inherit that.
TEST(ChildProcess, StartsWithDefaultSignalsAndNoInput) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  struct sigaction ignore {}, oldHup {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &oldHup);

  EXPECT_EQ(runCollectingOutput("/bin/sh", {"-c", "kill -TERM $$; exit 0"}).exitStatus,
            128 + SIGTERM);
  EXPECT_EQ(runCollectingOutput("/bin/sh", {"-c", "kill -HUP $$; exit 0"}).exitStatus,
            128 + SIGHUP);

  sigaction(SIGHUP, &oldHup, nullptr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);

  const ChildResult read = runCollectingOutput("/bin/sh", {"-c", "cat; echo out; echo err >&2"});
  EXPECT_EQ(read.exitStatus, 0);
  EXPECT_EQ(read.output, "out\nerr\n");
}

TEST(ChildProcess, ToolThatCannotStart) {
  EXPECT_THROW(runCollectingOutput("/nonexistent/claude", {}), std::system_error);
}

}  // namespace
}  // namespace corvane::testing
