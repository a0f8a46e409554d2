// Interop with the AI apps' own command-line tools, run offline in a scratch HOME: what our
// --install writes, the real `claude` and `codex` read back as our server, and after --uninstall
// they no longer list it. The tools come from the project's npm devDependencies
// (CORVANE_NODE_BIN, set by CTest).

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <filesystem>

#include "ScratchHome.hpp"
#include "Subprocess.hpp"
#include "json/Json.hpp"

namespace corvane::testing {
namespace {

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : path;
}

// A folder name with a blank, a double quote, a backslash and a "#", all of which the
// configuration formats must quote.
const std::string ODD_FOLDER = "Corvane \"MCP\" \\ #1";

struct PeerCase {
  const char* what;
  bool oddPath;       // run our executable from a folder named ODD_FOLDER
  bool movedFolders;  // CODEX_HOME and CLAUDE_CONFIG_DIR name folders of their own
};

class PeerInterop : public ::testing::TestWithParam<PeerCase> {
 protected:
  void SetUp() override {
    const char* nodeBin = std::getenv("CORVANE_NODE_BIN");
    if (!nodeBin || !*nodeBin) GTEST_SKIP() << "CORVANE_NODE_BIN is not set (CTest sets it)";
    nodeBin_ = nodeBin;
    program_ = GetParam().oddPath
                   ? home.placeProgram(binaryPath(), ODD_FOLDER + "/CorvaneMCP")
                   : realPath(binaryPath());
    // Offline and self-contained: the scratch HOME, no lookups, no override (which would
    // stop us from running `claude`).
    const bool moved = GetParam().movedFolders;
    codexFile_ = moved ? "codex home/config.toml" : ".codex/config.toml";
    claudeFile_ = moved ? "claude config/.claude.json" : ".claude.json";
    env_ = {{"HOME", home.root()},
            {"CORVANE_MCP_HOME", std::nullopt},
            {"CODEX_HOME", moved ? std::optional(home.path("codex home")) : std::nullopt},
            {"CLAUDE_CONFIG_DIR", moved ? std::optional(home.path("claude config")) : std::nullopt},
            {"CORVANE_MCP_PLATFORM", std::nullopt},
            {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1"},
            {"DISABLE_AUTOUPDATER", "1"},
            {"PATH", "/usr/bin:/bin"}};
  }

  bool peerMissing(const std::string& name) const {
    return !std::filesystem::exists(nodeBin_ + "/" + name);
  }

  ExitResult ours(const std::vector<std::string>& args) {
    std::vector<std::string> argv{program_};
    argv.insert(argv.end(), args.begin(), args.end());
    return runToEnd(argv, "", env_);
  }
  ExitResult tool(const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> argv{nodeBin_ + "/" + name};
    argv.insert(argv.end(), args.begin(), args.end());
    return runToEnd(argv, "", env_);
  }
  std::string statusLine(const std::string& id) {
    const std::string out = ours({"--status"}).out;
    const size_t start = out.find("\n  " + id + " ");
    if (start == std::string::npos) return "";
    return out.substr(start + 1, out.find('\n', start + 1) - start - 1);
  }

  ScratchHome home{HomeVariable::userHome};
  std::string nodeBin_, program_;
  std::string codexFile_, claudeFile_;  // where the tools keep their files, relative to HOME
  std::map<std::string, std::optional<std::string>> env_;
};

TEST_P(PeerInterop, ClaudeCodeSeesOurServer) {
  if (peerMissing("claude"))
    GTEST_SKIP() << "the claude tool is not installed at " << nodeBin_
                 << " (run scripts/install-deps.sh)";
  // Where a user's `claude` lives, so that our lookup finds it.
  home.makeDirectory(".local/bin");
  std::filesystem::create_symlink(realPath(nodeBin_ + "/claude"), home.path(".local/bin/claude"));

  auto r = ours({"--install", "claude-code"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "Connected Claude Code. Start a new Claude Code session to load it.\n");

  r = tool("claude", {"mcp", "get", "corvane-mcp"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Command: " + program_ + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("KEYS_DEFAULT_APP=Corvane"), std::string::npos) << r.out;
  // The file our status reads is the one the tool wrote.
  EXPECT_NE(home.read(claudeFile_).value_or("").find("\"corvane-mcp\""), std::string::npos);
  if (GetParam().movedFolders) {
    EXPECT_EQ(home.read(".claude.json").value_or("").find("corvane-mcp"), std::string::npos);
  }
  EXPECT_EQ(statusLine("claude-code"), "  claude-code     Claude Code     Connected");

  // A second install replaces the entry instead of failing on the existing one.
  r = ours({"--install", "claude-code"});
  EXPECT_EQ(r.status, 0) << r.out;

  r = ours({"--uninstall", "claude-code"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "Disconnected Claude Code. Start a new Claude Code session to load it.\n");
  r = tool("claude", {"mcp", "get", "corvane-mcp"});
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_EQ(tool("claude", {"mcp", "list"}).out.find("corvane-mcp"), std::string::npos);
  EXPECT_EQ(statusLine("claude-code"), "  claude-code     Claude Code     Not connected");

  // Nothing left to remove: said so, as for every app, without asking the tool to fail.
  r = ours({"--uninstall", "claude-code"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Claude Code had no corvane-mcp entry; nothing to remove.\n");
}

// The servers `codex mcp list --json` reports, by name.
std::map<std::string, JSON> codexServers(const ExitResult& listed) {
  std::map<std::string, JSON> servers;
  const auto list = readJSON(listed.out);
  EXPECT_TRUE(list && list->isArray()) << listed.out << listed.err;
  if (!list || !list->isArray()) return servers;
  for (const JSON& server : list->asArray())
    if (const JSON* name = server.find("name"); name && name->isString())
      servers[name->asString()] = server;
  return servers;
}

TEST_P(PeerInterop, CodexSeesOurServer) {
  if (peerMissing("codex"))
    GTEST_SKIP() << "the codex tool is not installed at " << nodeBin_
                 << " (run scripts/install-deps.sh)";
  home.write(codexFile_,
             "model = \"o3\"  # mine\n\n[mcp_servers.other]\ncommand = \"/bin/other\"\n");

  auto r = ours({"--install", "codex"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "Connected OpenAI Codex. Start a new Codex session to load it.\n");

  auto servers = codexServers(tool("codex", {"mcp", "list", "--json"}));
  ASSERT_TRUE(servers.count("corvane-mcp")) << home.read(codexFile_).value_or("no file");
  const JSON* transport = servers["corvane-mcp"].find("transport");
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(*transport->find("command"), JSON(program_));
  EXPECT_EQ(*transport->find("env"), JSON::object({{"KEYS_DEFAULT_APP", "Corvane"}}));
  EXPECT_TRUE(servers.count("other"));
  EXPECT_EQ(statusLine("codex"), "  codex           OpenAI Codex    Connected");
  if (GetParam().movedFolders) {
    EXPECT_FALSE(home.exists(".codex"));
  }

  r = ours({"--uninstall", "codex"});
  EXPECT_EQ(r.status, 0) << r.out;
  servers = codexServers(tool("codex", {"mcp", "list", "--json"}));
  EXPECT_FALSE(servers.count("corvane-mcp"));
  EXPECT_TRUE(servers.count("other"));
  EXPECT_EQ(home.read(codexFile_),
            "model = \"o3\"  # mine\n\n[mcp_servers.other]\ncommand = \"/bin/other\"\n");
}

INSTANTIATE_TEST_SUITE_P(Peers, PeerInterop,
                         ::testing::Values(PeerCase{"plain path", false, false},
                                           PeerCase{"path with blank quote backslash", true, false},
                                           PeerCase{"folders moved by the tools variables", false,
                                                    true}),
                         [](const auto& info) { return caseName(info.param.what); });

}  // namespace
}  // namespace corvane::testing
