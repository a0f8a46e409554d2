// Codex's TOML file, edited line by line: what counts as our table, the text after install and
// uninstall, reading the command back, and values that need quoting.

#include <gtest/gtest.h>

#include "ScratchHome.hpp"
#include "clients/CodexClient.hpp"
#include "clients/TomlText.hpp"

namespace corvane::testing {
namespace {

const std::string CONFIG = ".codex/config.toml";
const std::string BACKUP = ".codex/config.toml.corvane-mcp-backup";

const ServerEntry ENTRY{"/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP",
                        {{"KEYS_DEFAULT_APP", "Corvane"}}};

const std::string OUR_TABLE =
    "[mcp_servers.corvane-mcp]\n"
    "command = \"/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP\"\n"
    "args = []\n"
    "env = { KEYS_DEFAULT_APP = \"Corvane\" }\n";

TEST(CodexHeader, OursAndOnlyOurs) {
  const struct {
    const char* line;
    bool ours;
  } CASES[] = {
      {"[mcp_servers.corvane-mcp]", true},
      {"  [mcp_servers.corvane-mcp]\t", true},
      {"[mcp_servers.\"corvane-mcp\"]", true},
      {"[mcp_servers.corvane-mcp.env]", true},
      {"[mcp_servers.\"corvane-mcp\".tools.x]", true},
      {"[mcp_servers.corvane-mcp]\r", true},
      {"[mcp_servers.corvane-mcp-old]", false},
      {"[mcp_servers.corvane-mcpx.env]", false},
      {"[mcp_servers.other]", false},
      {"[mcp_servers]", false},
      {"# [mcp_servers.corvane-mcp]", false},
  };
  for (const auto& c : CASES) EXPECT_EQ(CodexClient::isOurHeader(c.line), c.ours) << c.line;
}

TEST(Toml, UnquoteReadsTheValue) {
  const struct {
    const char* value;
    const char* text;
  } CASES[] = {
      {R"("/usr/local/bin/corvane-mcp")", "/usr/local/bin/corvane-mcp"},
      {R"(  "/a b/c"   # where it lives)", "/a b/c"},
      {R"("/a/c" # "quoted" comment)", "/a/c"},
      {R"("/odd #dir/corvane-mcp")", "/odd #dir/corvane-mcp"},
      {R"("/odd #dir/x" # and a comment)", "/odd #dir/x"},
      {R"("C:\\bin\\x \"y\"")", R"(C:\bin\x "y")"},
      {R"("tab\there\u00e9\U0001F600")", "tab\there\u00e9\U0001F600"},
      {R"('C:\bin\x')", R"(C:\bin\x)"},
      {R"('/odd #dir' # comment)", "/odd #dir"},
      {R"(bare # comment)", "bare"},
      {R"("unterminated # comment)", "\"unterminated"},
      {R"("")", ""},
      {"", ""},
  };
  for (const auto& c : CASES) EXPECT_EQ(unquoteTOML(c.value), c.text) << c.value;
}

TEST(Toml, QuotedValuesReadBackUnchanged) {
  for (const std::string value :
       {"/Applications/CorvaneMCP.app", R"(/tmp/a "b"\c)", "/x #y", "\\", "\"", "line\nbreak",
        "ctl\x01\x7F", "é☃"}) {
    EXPECT_EQ(unquoteTOML(quoteTOML(value)), value) << quoteTOML(value);
  }
  EXPECT_EQ(quoteTOML(R"(a"b\c)"), R"("a\"b\\c")");
}

class CodexFile : public ::testing::Test {
 protected:
  std::optional<std::string> config() const { return home.read(CONFIG); }
  ScratchHome home;
  CodexClient codex;
};

struct EditCase {
  const char* what;
  std::optional<std::string> before;  // nothing: no file
  std::string afterInstall;
  std::optional<std::string> afterUninstall;  // nothing: no file
};

class CodexEdit : public CodexFile, public ::testing::WithParamInterface<EditCase> {};

TEST_P(CodexEdit, InstallThenUninstall) {
  const auto& c = GetParam();
  if (c.before) home.write(CONFIG, *c.before);
  codex.install(ENTRY);
  EXPECT_EQ(config(), c.afterInstall);
  EXPECT_EQ(home.read(BACKUP), c.before);
  EXPECT_EQ(codex.status(ENTRY), ClientStatus::connected());

  codex.install(ENTRY);
  EXPECT_EQ(config(), c.afterInstall) << "a second install changed the file";

  codex.uninstall();
  EXPECT_EQ(config(), c.afterUninstall);
  EXPECT_EQ(home.read(BACKUP), c.afterInstall);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CodexEdit,
    ::testing::Values(
        EditCase{"no file", std::nullopt, OUR_TABLE, ""},
        EditCase{"empty file", "", OUR_TABLE, ""},
        EditCase{"other settings kept in order",
                 "model = \"o3\"  # mine\n\n[mcp_servers.a]\ncommand = \"a\"\n\n"
                 "[mcp_servers.corvane-mcp]\ncommand = \"/old\"\n# note\n\n"
                 "[mcp_servers.b]\ncommand = \"b\"\n\n\n",
                 "model = \"o3\"  # mine\n\n[mcp_servers.a]\ncommand = \"a\"\n\n"
                 "[mcp_servers.b]\ncommand = \"b\"\n\n" + OUR_TABLE,
                 "model = \"o3\"  # mine\n\n[mcp_servers.a]\ncommand = \"a\"\n\n"
                 "[mcp_servers.b]\ncommand = \"b\"\n"},
        EditCase{"quoted header and sub-tables",
                 "[mcp_servers.\"corvane-mcp\"]\ncommand = \"/old\"\n"
                 "[mcp_servers.\"corvane-mcp\".env]\nA = \"1\"\n"
                 "[mcp_servers.corvane-mcp.tools]\nx = 1\n[profiles.p]\nmodel = \"m\"",
                 "[profiles.p]\nmodel = \"m\"\n\n" + OUR_TABLE, "[profiles.p]\nmodel = \"m\"\n"},
        EditCase{"no final line feed", "[a]\nb = 1", "[a]\nb = 1\n\n" + OUR_TABLE, "[a]\nb = 1\n"},
        EditCase{"windows line endings", "[a]\r\nb = 1\r\n\r\n[mcp_servers.corvane-mcp]\r\n"
                 "command = \"/old\"\r\n",
                 "[a]\r\nb = 1\r\n\n" + OUR_TABLE, "[a]\r\nb = 1\r\n"}),
    [](const auto& info) { return caseName(info.param.what); });

TEST_F(CodexFile, StatusReadsOurLastCommand) {
  const std::string header = "[mcp_servers.corvane-mcp]\n";
  const struct {
    std::string text;
    ClientStatus status;
  } CASES[] = {
      {OUR_TABLE, ClientStatus::connected()},
      {header + "command = \"" + ENTRY.command + "\"   # the app\n", ClientStatus::connected()},
      {header + "command = '" + ENTRY.command + "'\n", ClientStatus::connected()},
      {header + "command = \"/old\"\ncommand = \"" + ENTRY.command + "\"\n",
       ClientStatus::connected()},
      {header + "command = \"/elsewhere\"\n", ClientStatus::connectedElsewhere()},
      {header + "args = []\n", ClientStatus::connectedElsewhere()},
      {header + "[mcp_servers.other]\ncommand = \"" + ENTRY.command + "\"\n",
       ClientStatus::connectedElsewhere()},
      {"[mcp_servers.other]\ncommand = \"" + ENTRY.command + "\"\n", ClientStatus::notConnected()},
  };
  for (const auto& c : CASES) {
    home.write(CONFIG, c.text);
    EXPECT_EQ(codex.status(ENTRY), c.status) << c.text;
  }
}

TEST_F(CodexFile, OddCommandPathsSurviveARoundTrip) {
  for (const std::string command :
       {R"(/Users/u/My "Apps"\bin/CorvaneMCP)", "/Users/u/odd #dir/CorvaneMCP",
        "/Users/u/it's/CorvaneMCP"}) {
    const ServerEntry entry{command, ENTRY.env};
    codex.install(entry);
    EXPECT_EQ(codex.status(entry), ClientStatus::connected()) << *config();
    EXPECT_EQ(codex.status(ENTRY), ClientStatus::connectedElsewhere());
  }
}

TEST_F(CodexFile, NoTableOfOursNeedsNoWrite) {
  home.write(CONFIG, "[a]\nb = 1\n\n\n");
  codex.uninstall();
  EXPECT_EQ(config(), "[a]\nb = 1\n\n\n");
  EXPECT_FALSE(home.exists(BACKUP));

  std::filesystem::remove(home.path(CONFIG));
  codex.uninstall();
  EXPECT_FALSE(home.exists(CONFIG));
}

TEST_F(CodexFile, InstalledWhenItsFolderExists) {
  home.env().set("PATH", "");  // keep a codex on this machine's PATH out of it
  EXPECT_EQ(codex.status(ENTRY), ClientStatus::notInstalled());
  home.makeDirectory(".codex");
  EXPECT_EQ(codex.status(ENTRY), ClientStatus::notConnected());
}

TEST_F(CodexFile, TextThatIsNotUtf8IsLeftAlone) {
  const std::string bytes = "[a]\nname = \"\xff\xfe\"\n";
  home.write(CONFIG, bytes);
  const std::string message = "config.toml is not UTF-8 text, so it was left untouched.";
  EXPECT_EQ(codex.status(ENTRY), ClientStatus::unreadable(message));
  EXPECT_THROW(codex.install(ENTRY), InstallError);
  EXPECT_THROW(codex.uninstall(), InstallError);
  EXPECT_EQ(config(), bytes);
  EXPECT_FALSE(home.exists(BACKUP));
}

TEST_F(CodexFile, EnvironmentLine) {
  EXPECT_EQ(CodexClient::tableLines({"/x", {}})[3], "env = {  }");
  EXPECT_EQ(CodexClient::tableLines({"/x", {{"B", "2"}, {"A", "say \"hi\""}}})[3],
            R"(env = { A = "say \"hi\"", B = "2" })");
}

}  // namespace
}  // namespace corvane::testing
