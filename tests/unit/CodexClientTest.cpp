// Codex's TOML file, edited line by line: what counts as our table, the text after install and
// uninstall, reading the command back, and values that need quoting.

#include <gtest/gtest.h>

#include "ScratchHome.hpp"
#include "clients/codex/CodexClient.hpp"
#include "clients/codex/TomlText.hpp"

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

const std::string NOTE_WITH_OUR_HEADER =
    "[a]\nnote = \"\"\"\n[mcp_servers.corvane-mcp]\ncommand = \"/x\"\n\"\"\"\nz = 1\n";

// Our server written in forms the line rules missed, each of which Codex would then reject as
// declared twice, or text that only looks like our table.
INSTANTIATE_TEST_SUITE_P(
    OtherForms, CodexEdit,
    ::testing::Values(
        EditCase{"header with a comment",
                 "[a]\nx = 1\n[mcp_servers.corvane-mcp] # mine\ncommand = \"/old\"\n\n[b]\ny = 2\n",
                 "[a]\nx = 1\n[b]\ny = 2\n\n" + OUR_TABLE, "[a]\nx = 1\n[b]\ny = 2\n"},
        EditCase{"blanks inside the brackets",
                 "[ mcp_servers . corvane-mcp ]\ncommand = \"/old\"\n[ mcp_servers.\"corvane-mcp\""
                 " . env ]\nA = \"1\"\n[b]\ny = 2\n",
                 "[b]\ny = 2\n\n" + OUR_TABLE, "[b]\ny = 2\n"},
        EditCase{"single quoted name", "[mcp_servers.'corvane-mcp']\ncommand = '/old'\n[b]\n",
                 "[b]\n\n" + OUR_TABLE, "[b]\n"},
        EditCase{"inline table",
                 "[mcp_servers]\na = { command = \"a\" }\ncorvane-mcp = { command = \"/old\", "
                 "args = [\n  \"-v\",\n] }\nb = { command = \"b\" }\n",
                 "[mcp_servers]\na = { command = \"a\" }\nb = { command = \"b\" }\n\n" + OUR_TABLE,
                 "[mcp_servers]\na = { command = \"a\" }\nb = { command = \"b\" }\n"},
        EditCase{"dotted keys at the top",
                 "model = \"o3\"\nmcp_servers.corvane-mcp.command = \"/old\"\n"
                 "mcp_servers.corvane-mcp.env.A = \"1\"\n\n[b]\n",
                 "model = \"o3\"\n\n[b]\n\n" + OUR_TABLE, "model = \"o3\"\n\n[b]\n"},
        EditCase{"dotted keys among other servers",
                 "[mcp_servers]\ncorvane-mcp.command = \"/old\"\nother.command = \"o\"\n",
                 "[mcp_servers]\nother.command = \"o\"\n\n" + OUR_TABLE,
                 "[mcp_servers]\nother.command = \"o\"\n"},
        EditCase{"our header inside a multi-line string",
                 NOTE_WITH_OUR_HEADER, NOTE_WITH_OUR_HEADER + "\n" + OUR_TABLE,
                 NOTE_WITH_OUR_HEADER},
        EditCase{"multi-line array in our table",
                 "[mcp_servers.corvane-mcp]\ncommand = \"/old\"\nargs = [\n  \"[x]\",\n"
                 "  [1, 2],\n]\n[after]\nk = 1\n",
                 "[after]\nk = 1\n\n" + OUR_TABLE, "[after]\nk = 1\n"}),
    [](const auto& info) { return caseName(info.param.what); });

TEST_F(CodexFile, FormsAreReadBackForTheStatus) {
  const std::string command = "\"" + ENTRY.command + "\"";
  const struct {
    std::string text;
    ClientStatus status;
  } CASES[] = {
      {"[mcp_servers.corvane-mcp] # mine\ncommand = " + command + "\n", ClientStatus::connected()},
      {"[mcp_servers]\ncorvane-mcp = { command = " + command + " }\n", ClientStatus::connected()},
      {"mcp_servers.corvane-mcp.command = " + command + "\n", ClientStatus::connected()},
      {"[mcp_servers.'corvane-mcp']\ncommand = '/elsewhere'\n", ClientStatus::connectedElsewhere()},
      {"[mcp_servers.corvane-mcp]\ncommand = [" + command + "]\n",
       ClientStatus::connectedElsewhere()},
      {"[mcp_servers]\ncorvane-mcp = " + command + "\n", ClientStatus::notConnected()},
      {"s = '''\n[mcp_servers.corvane-mcp]\ncommand = " + command + "\n'''\n",
       ClientStatus::notConnected()},
  };
  home.makeDirectory(".codex");
  for (const auto& c : CASES) {
    home.write(CONFIG, c.text);
    EXPECT_EQ(codex.status(ENTRY), c.status) << c.text;
  }
}

// Only text that is valid TOML and differs from the old file in our entry alone is written.
TEST_F(CodexFile, EditsThatWouldTouchOtherSettingsAreRefused) {
  const std::string message =
      "config.toml could not be changed without touching other settings, so it was left "
      "untouched. Remove the corvane-mcp entry by hand and keep each server in its own "
      "[mcp_servers.<name>] table, then try again.";
  const struct {
    std::string text;
    bool uninstallRefused;  // otherwise there is nothing of ours to remove
  } CASES[] = {
      {"mcp_servers = { corvane-mcp = { command = \"/old\" }, other = { command = \"o\" } }\n",
       true},
      {"mcp_servers = { other = { command = \"o\" } }\n", false},
      {"mcp_servers = [\"o\"]\n", false},
      {"[[mcp_servers]]\nname = \"o\"\n", false},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove_all(home.path(".codex"));
    home.write(CONFIG, c.text);
    try {
      codex.install(ENTRY);
      ADD_FAILURE() << "installed into " << *config();
    } catch (const InstallError& e) {
      EXPECT_EQ(e.description, message);
    }
    if (c.uninstallRefused) EXPECT_THROW(codex.uninstall(), InstallError);
    else EXPECT_NO_THROW(codex.uninstall());
    EXPECT_EQ(config(), c.text);
    EXPECT_FALSE(home.exists(BACKUP));
  }
}

TEST_F(CodexFile, InvalidTomlIsReportedAndLeftAlone) {
  const struct {
    std::string text;
    std::string message;
  } CASES[] = {
      {"[mcp_servers.corvane-mcp]\ncommand = \"/a\"\ncommand = \"/b\"\n",
       "config.toml is not valid TOML (line 3: Error while parsing key-value pair: cannot "
       "redefine existing string 'command'), so it was left untouched."},
      {"[a]\n[mcp_servers.corvane-mcp]\n[a]\n", ""},
      {"model = \n", ""},
      {"x = " + std::string(19000, '[') + std::string(19000, ']') + "\n",
       "config.toml nests tables or arrays more than 256 levels deep, so it was left untouched."},
      // Numbers no value can hold are the parser's errors, with their line: never rewritten.
      {"[mcp_servers.other]\ncommand = \"/bin/other\"\ntimeout = 123456789012345678901234567890\n",
       "config.toml is not valid TOML (line 3: Error while parsing decimal integer: "
       "'123456789012345678901234567890' is not representable in 64 bits), so it was left "
       "untouched."},
      {"[mcp_servers.other]\n\nlimit = 1e400\n",
       "config.toml is not valid TOML (line 3: Error while parsing floating-point: '1e400' could "
       "not be interpreted as a value), so it was left untouched."},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.text.substr(0, 60));
    home.write(CONFIG, c.text);
    const ClientStatus status = codex.status(ENTRY);
    EXPECT_EQ(status.kind(), ClientStatus::Case::unreadable);
    const std::string message = c.message.empty() ? status.errorText() : c.message;
    EXPECT_EQ(status.errorText(), message);
    EXPECT_TRUE(message.starts_with("config.toml ")) << message;
    EXPECT_TRUE(message.ends_with(", so it was left untouched.")) << message;
    expectChangesRefused(codex, ENTRY, message);
    EXPECT_EQ(config(), c.text);
    EXPECT_FALSE(home.exists(BACKUP));
  }
}

// The lines of other tables are kept as written, so no number of theirs can change, even one
// the parser reads as another value.
TEST_F(CodexFile, NumbersOfOtherTablesKeepTheirText) {
  const std::string others =
      "[mcp_servers.other]\ncommand = \"/bin/other\"\nn = [0.1, 1e5, 1e-400, 9223372036854775807, "
      "-0.0, 0x1F]\n";
  home.write(CONFIG, others);
  codex.install(ENTRY);
  EXPECT_EQ(config(), others + "\n" + OUR_TABLE);
  codex.uninstall();
  EXPECT_EQ(config(), others);
}

// The parser limits nested arrays and inline tables, not the parts of a key; each part is one
// more table, freed recursively, so a million of them would crash the process.
TEST_F(CodexFile, KeysWithTooManyPartsAreRefusedBeforeParsing) {
  std::string key = "a";
  for (int i = 0; i < 1000000; ++i) key += ".a";
  const std::string message =
      "config.toml nests tables or arrays more than 256 levels deep, so it was left untouched.";
  for (const std::string& text : {key + " = 1\n", "[" + key + "]\n", "[[" + key + "]]\n"}) {
    home.write(CONFIG, text);
    EXPECT_EQ(codex.status(ENTRY), ClientStatus::unreadable(message));
    EXPECT_THROW(codex.install(ENTRY), InstallError);
    EXPECT_EQ(config(), text);
  }
}

TEST_F(CodexFile, PathThatIsNotUtf8IsRefused) {
  home.write(CONFIG, "[a]\n");
  try {
    codex.install({"/Applications/Corv\xe9ne/CorvaneMCP", ENTRY.env});
    ADD_FAILURE() << "installed " << *config();
  } catch (const InstallError& e) {
    EXPECT_EQ(e.description,
              "The path of CorvaneMCP, /Applications/Corv\uFFFDne/CorvaneMCP, is not valid UTF-8, "
              "so it cannot be written into the app's configuration. Move CorvaneMCP to a folder "
              "whose name is valid UTF-8, then try again.");
  }
  EXPECT_EQ(config(), "[a]\n");
  EXPECT_FALSE(home.exists(BACKUP));
}

}  // namespace
}  // namespace corvane::testing
