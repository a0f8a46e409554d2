// The four AI apps configured by a JSON file: the exact text written, what is kept, what is
// refused, and how the file is replaced (backup, permission bits, links).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "AppPlaces.hpp"
#include "ScratchHome.hpp"
#include "clients/command/AllClients.hpp"
#include "clients/command/ClientModel.hpp"

namespace corvane::testing {
namespace {

const ServerEntry ENTRY{"/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP",
                        {{"KEYS_DEFAULT_APP", "Corvane"}}};

const std::map<std::string, std::string> CONFIG_PATHS{
    {"claude-desktop", CLAUDE_DESKTOP_CONFIG},
    {"cursor", CURSOR_CONFIG},
    {"vscode", VSCODE_CONFIG},
    {"windsurf", WINDSURF_CONFIG},
};

const std::string NEW_MCP_SERVERS = R"({
  "mcpServers": {
    "corvane-mcp": {
      "command": "/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP",
      "env": {
        "KEYS_DEFAULT_APP": "Corvane"
      }
    }
  }
}
)";

const std::string NEW_VSCODE = R"({
  "servers": {
    "corvane-mcp": {
      "command": "/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP",
      "env": {
        "KEYS_DEFAULT_APP": "Corvane"
      },
      "type": "stdio"
    }
  }
}
)";

const std::string OTHERS = R"({"theme": "dark", "mcpServers": {"other": {"command": "/bin/other",
"args": ["-v"], "env": {"API_KEY": "s3cret"}}}, "n": 1.5})";

const std::string OTHERS_AND_OURS = R"({
  "mcpServers": {
    "corvane-mcp": {
      "command": "/Applications/CorvaneMCP.app/Contents/MacOS/CorvaneMCP",
      "env": {
        "KEYS_DEFAULT_APP": "Corvane"
      }
    },
    "other": {
      "args": [
        "-v"
      ],
      "command": "/bin/other",
      "env": {
        "API_KEY": "s3cret"
      }
    }
  },
  "n": 1.5,
  "theme": "dark"
}
)";

const std::string OTHERS_ONLY = R"({
  "mcpServers": {
    "other": {
      "args": [
        "-v"
      ],
      "command": "/bin/other",
      "env": {
        "API_KEY": "s3cret"
      }
    }
  },
  "n": 1.5,
  "theme": "dark"
}
)";

const MCPClient& client(const std::string& id) {
  for (const auto& c : allClients())
    if (c->id() == id) return *c;
  throw std::logic_error("no client " + id);
}

class JsonClientFiles : public ::testing::Test {
 protected:
  std::optional<std::string> config(const std::string& id) const {
    return home.read(CONFIG_PATHS.at(id));
  }
  std::optional<std::string> backupOf(const std::string& id) const {
    return home.read(CONFIG_PATHS.at(id) + ".corvane-mcp-backup");
  }
  void writeConfig(const std::string& id, const std::string& text) const {
    home.write(CONFIG_PATHS.at(id), text);
  }
  ScratchHome home;
};

struct FileCase {
  const char* what;
  std::string id;
  std::optional<std::string> before;  // nothing: no file
  std::optional<std::string> after;   // nothing: no file
};

class JsonInstall : public JsonClientFiles, public ::testing::WithParamInterface<FileCase> {};

TEST_P(JsonInstall, WritesTheWholeFile) {
  const auto& c = GetParam();
  if (c.before) writeConfig(c.id, *c.before);
  client(c.id).install(ENTRY);
  EXPECT_EQ(config(c.id), c.after);
  EXPECT_EQ(backupOf(c.id), c.before);
  EXPECT_EQ(client(c.id).status(ENTRY), ClientStatus::connected());
}

INSTANTIATE_TEST_SUITE_P(
    Files, JsonInstall,
    ::testing::Values(
        FileCase{"no file", "cursor", std::nullopt, NEW_MCP_SERVERS},
        FileCase{"no file, typed entry", "vscode", std::nullopt, NEW_VSCODE},
        FileCase{"empty file", "windsurf", "", NEW_MCP_SERVERS},
        FileCase{"white space only", "claude-desktop", " \n\t\r\n", NEW_MCP_SERVERS},
        FileCase{"other servers and members", "cursor", OTHERS, OTHERS_AND_OURS},
        FileCase{"servers of the wrong type", "cursor", R"({"mcpServers": [1, 2]})",
                 NEW_MCP_SERVERS},
        FileCase{"old entry replaced whole", "windsurf",
                 R"({"mcpServers": {"corvane-mcp": {"command": "/old", "disabled": true}}})",
                 NEW_MCP_SERVERS}),
    [](const auto& info) { return caseName(info.param.what); });

class JsonUninstall : public JsonClientFiles, public ::testing::WithParamInterface<FileCase> {};

TEST_P(JsonUninstall, RemovesOnlyOurEntry) {
  const auto& c = GetParam();
  if (c.before) writeConfig(c.id, *c.before);
  client(c.id).uninstall();
  EXPECT_EQ(config(c.id), c.after);
  // A file that needed no change is neither rewritten nor backed up.
  EXPECT_EQ(backupOf(c.id), c.after == c.before ? std::nullopt : c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JsonUninstall,
    ::testing::Values(
        FileCase{"ours among others", "cursor", OTHERS_AND_OURS, OTHERS_ONLY},
        FileCase{"the last server", "vscode", NEW_VSCODE, "{\n  \"servers\": {}\n}\n"},
        FileCase{"no file", "cursor", std::nullopt, std::nullopt},
        FileCase{"not ours", "windsurf", OTHERS, OTHERS},
        FileCase{"servers of the wrong type", "cursor", R"({"mcpServers": "x"})",
                 R"({"mcpServers": "x"})"}),
    [](const auto& info) { return caseName(info.param.what); });

TEST_F(JsonClientFiles, NotPlainJsonIsReportedAndLeftAlone) {
  const struct {
    std::string id;
    std::string text;
    std::string fileName;
  } CASES[] = {
      {"vscode", "{\n  // mine\n  \"servers\": {}\n}\n", "mcp.json"},
      {"cursor", R"({"mcpServers": {},})", "mcp.json"},
      {"windsurf", "[]", "mcp_config.json"},
      {"claude-desktop", "\"text\"", "claude_desktop_config.json"},
      {"cursor", R"({"mcpServers": {)", "mcp.json"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.text);
    writeConfig(c.id, c.text);
    const std::string message =
        c.fileName + " is not plain JSON (comments or a syntax error), so it was left untouched.";
    EXPECT_EQ(client(c.id).status(ENTRY), ClientStatus::unreadable(message));
    expectChangesRefused(client(c.id), ENTRY, message);
    EXPECT_EQ(config(c.id), c.text);
    EXPECT_EQ(backupOf(c.id), std::nullopt);
  }
}

TEST_F(JsonClientFiles, UnreadableFileCarriesTheSystemsText) {
  home.makeDirectory(CONFIG_PATHS.at("cursor"));
  const ClientStatus status = client("cursor").status(ENTRY);
  EXPECT_EQ(status.kind(), ClientStatus::Case::unreadable);
  EXPECT_NE(status.errorText().find("Is a directory"), std::string::npos) << status.errorText();
  EXPECT_THROW(client("cursor").install(ENTRY), std::system_error);
  EXPECT_FALSE(home.exists(CONFIG_PATHS.at("cursor") + ".corvane-mcp-backup"));
}

TEST_F(JsonClientFiles, StatusReadsOnlyOurCommand) {
  const struct {
    std::string text;
    ClientStatus status;
  } CASES[] = {
      {NEW_MCP_SERVERS, ClientStatus::connected()},
      {R"({"mcpServers": {"corvane-mcp": {"command": ")" + ENTRY.command + R"(", "env": {}}}})",
       ClientStatus::connected()},
      {R"({"mcpServers": {"corvane-mcp": {"command": "/elsewhere/CorvaneMCP"}}})",
       ClientStatus::connectedElsewhere()},
      {R"({"mcpServers": {"corvane-mcp": {"command": ")" + ENTRY.command + R"(/"}}})",
       ClientStatus::connectedElsewhere()},
      {R"({"mcpServers": {"corvane-mcp": {"args": []}}})", ClientStatus::connectedElsewhere()},
      {R"({"mcpServers": {"corvane-mcp": {"command": 7}}})", ClientStatus::connectedElsewhere()},
      {R"({"mcpServers": {"corvane-mcp": "/x"}})", ClientStatus::notConnected()},
      {R"({"servers": {"corvane-mcp": {"command": "/x"}}})", ClientStatus::notConnected()},
      {"{}", ClientStatus::notConnected()},
  };
  for (const auto& c : CASES) {
    writeConfig("cursor", c.text);
    EXPECT_EQ(client("cursor").status(ENTRY), c.status) << c.text;
  }
}

TEST_F(JsonClientFiles, InstalledWhenTheAppLeftATrace) {
  EXPECT_EQ(client("claude-desktop").status(ENTRY), ClientStatus::notInstalled());
  EXPECT_FALSE(client("claude-desktop").isInstalled());
  home.makeDirectory(CLAUDE_DESKTOP_FOLDER);
  EXPECT_TRUE(client("claude-desktop").isInstalled());
  EXPECT_EQ(client("claude-desktop").status(ENTRY), ClientStatus::notConnected());

  EXPECT_FALSE(client("windsurf").isInstalled());
  writeConfig("windsurf", "{}");
  EXPECT_TRUE(client("windsurf").isInstalled());
}

TEST_F(JsonClientFiles, EveryRewriteRefreshesTheBackup) {
  writeConfig("cursor", OTHERS);
  client("cursor").install(ENTRY);
  EXPECT_EQ(backupOf("cursor"), OTHERS);
  client("cursor").install(ENTRY);
  EXPECT_EQ(config("cursor"), OTHERS_AND_OURS);
  EXPECT_EQ(backupOf("cursor"), OTHERS_AND_OURS);
  client("cursor").uninstall();
  EXPECT_EQ(config("cursor"), OTHERS_ONLY);
  EXPECT_EQ(backupOf("cursor"), OTHERS_AND_OURS);
}

// These files hold other servers' API keys: a rewrite must not widen who can read them.
TEST_F(JsonClientFiles, PermissionBitsAreKept) {
  const mode_t oldMask = umask(077);
  const struct {
    std::optional<unsigned> before;
    unsigned after;
  } CASES[] = {{std::nullopt, 0600}, {0640, 0640}, {0604, 0604}, {0600, 0600}};
  for (const auto& c : CASES) {
    std::filesystem::remove_all(home.path(".cursor"));
    if (c.before) {
      writeConfig("cursor", OTHERS);
      home.chmod(CONFIG_PATHS.at("cursor"), *c.before);
    }
    client("cursor").install(ENTRY);
    EXPECT_EQ(home.mode(CONFIG_PATHS.at("cursor")), c.after) << std::oct << c.after;
    if (c.before) {
      EXPECT_EQ(home.mode(CONFIG_PATHS.at("cursor") + ".corvane-mcp-backup"), *c.before);
    }
  }
  umask(oldMask);
}

TEST_F(JsonClientFiles, ReplacesTheFileWithoutLeftovers) {
  writeConfig("cursor", OTHERS);
  client("cursor").install(ENTRY);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(home.path(".cursor")))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"mcp.json", "mcp.json.corvane-mcp-backup"}));
}

// Dotfile managers link the configuration into place; the link must survive the rewrite.
TEST_F(JsonClientFiles, SymbolicLinkIsWrittenThrough) {
  home.write("dotfiles/cursor.json", OTHERS);
  home.chmod("dotfiles/cursor.json", 0640);
  home.makeDirectory(".cursor");
  std::filesystem::create_symlink("../dotfiles/cursor.json", home.path(".cursor/mcp.json"));

  client("cursor").install(ENTRY);
  EXPECT_TRUE(std::filesystem::is_symlink(home.path(".cursor/mcp.json")));
  EXPECT_EQ(home.read("dotfiles/cursor.json"), OTHERS_AND_OURS);
  EXPECT_EQ(home.mode("dotfiles/cursor.json"), 0640u);
  EXPECT_EQ(backupOf("cursor"), OTHERS);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path("dotfiles")),
                          std::filesystem::directory_iterator()),
            1);

  client("cursor").uninstall();
  EXPECT_TRUE(std::filesystem::is_symlink(home.path(".cursor/mcp.json")));
  EXPECT_EQ(home.read("dotfiles/cursor.json"), OTHERS_ONLY);
}

TEST_F(JsonClientFiles, LinkToAFileNotYetThereCreatesIt) {
  home.makeDirectory(".cursor");
  std::filesystem::create_symlink(home.path("dotfiles/cursor.json"), home.path(".cursor/mcp.json"));
  client("cursor").install(ENTRY);
  EXPECT_TRUE(std::filesystem::is_symlink(home.path(".cursor/mcp.json")));
  EXPECT_EQ(home.read("dotfiles/cursor.json"), NEW_MCP_SERVERS);
  EXPECT_EQ(home.mode("dotfiles/cursor.json"), 0600u);
}

// Integers that fit in 64 bits keep their digits; other numbers keep a value that reads back
// the same. They once went through a double: 12345678901234567890 came back as 1.2345...e+19.
TEST_F(JsonClientFiles, NumbersInOtherEntriesKeepTheirValue) {
  writeConfig("cursor", R"({"mcpServers": {}, "n": [12345678901234567890, 18446744073709551615,
-9223372036854775808, 9007199254740993, 0.1, 1e5, 1e300, -0.0, 5e-324, 0e400, 0.0e-999]})");
  client("cursor").install(ENTRY);
  const std::string text = *config("cursor");
  const std::string numbers = text.substr(text.find("\"n\""));
  EXPECT_EQ(numbers, R"("n": [
    12345678901234567890,
    18446744073709551615,
    -9223372036854775808,
    9007199254740993,
    0.1,
    100000.0,
    1e+300,
    -0.0,
    5e-324,
    0.0,
    0.0
  ]
}
)");
}

// A number that the rewrite could not write back with its value (an integer beyond 64 bits
// would be rounded, one beyond a double's range cannot be held at all) stops both changes; the
// file stays as it was, byte for byte. Status still reads a file whose numbers are only too
// long to keep.
TEST_F(JsonClientFiles, NumbersThatCannotBeKeptStopTheRewriteNamingTheLine) {
  const std::string ours = R"("corvane-mcp": {"command": ")" + ENTRY.command + R"("})";
  const std::string hundredDigits(100, '9');
  const struct {
    const char* what;
    std::string text;
    std::string shown;  // the number as the message names it
    int line;
    bool readable;  // whether status still reads the file
  } CASES[] = {
      {"integer beyond 64 bits in another server",
       "{\"mcpServers\": {" + ours + ",\n \"other\": {\"command\": \"/bin/other\",\n"
       "  \"timeout\": 123456789012345678901234567890}}}",
       "123456789012345678901234567890", 3, true},
      {"negative integer just beyond 64 bits",
       "{\"mcpServers\": {" + ours + "}, \"n\": -9223372036854775809}",
       "-9223372036854775809", 1, true},
      {"beyond a double's range", "{\n  \"mcpServers\": {" + ours + "},\n  \"limit\": 1e400\n}\n",
       "1e400", 3, false},
      {"negative, beyond a double's range",
       "{\"mcpServers\": {" + ours + "},\n\n\"x\": [1, -2.5E+999]}", "-2.5E+999", 3, false},
      {"below a double's range", "{\"mcpServers\": {" + ours + "},\n\"tiny\": 1e-400}",
       "1e-400", 2, true},
      {"after digits and lines inside strings",
       "{\"mcpServers\": {" + ours + "},\n\"a\": \"12\\n-3 \\\"4\\\" \\u0035\", \"b\": [0, -1.5e3,\n"
       "99999999999999999999]}",
       "99999999999999999999", 3, true},
      {"a long one, named by its start", "{\"mcpServers\": {" + ours + "}, \"n\": " + hundredDigits + "}",
       std::string(40, '9') + "...", 1, true},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home.path(".cursor"));
    writeConfig("cursor", c.text);
    const std::string message = "mcp.json has the number " + c.shown + " on line " +
                                std::to_string(c.line) +
                                ", which CorvaneMCP cannot write back unchanged, so it was left "
                                "untouched.";
    EXPECT_EQ(client("cursor").status(ENTRY),
              c.readable ? ClientStatus::connected() : ClientStatus::unreadable(message));
    expectChangesRefused(client("cursor"), ENTRY, message);
    EXPECT_EQ(config("cursor"), c.text);
    EXPECT_EQ(backupOf("cursor"), std::nullopt);
  }
}

// A syntax error anywhere makes the file not JSON at all, whatever numbers come before it.
TEST_F(JsonClientFiles, ASyntaxErrorWinsOverANumber) {
  writeConfig("cursor", R"({"mcpServers": {}, "n": 123456789012345678901234567890,})");
  expectChangesRefused(
      client("cursor"), ENTRY,
      "mcp.json is not plain JSON (comments or a syntax error), so it was left untouched.");
}

TEST_F(JsonClientFiles, NestingDeeperThanTheLimitIsRefused) {
  const auto nested = [](size_t depth) {
    return R"({"mcpServers": {}, "x": )" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
  };
  writeConfig("cursor", nested(256));
  EXPECT_EQ(client("cursor").status(ENTRY), ClientStatus::notConnected());
  const std::string message =
      "mcp.json nests arrays or objects more than 256 levels deep, so it was left untouched.";
  for (const size_t depth : {257, 19000}) {
    writeConfig("cursor", nested(depth));
    EXPECT_EQ(client("cursor").status(ENTRY), ClientStatus::unreadable(message));
    EXPECT_THROW(client("cursor").install(ENTRY), InstallError);
    EXPECT_EQ(config("cursor"), nested(depth));
  }
}

TEST_F(JsonClientFiles, PathThatIsNotUtf8IsRefused) {
  for (const std::string id : {"cursor", "vscode"}) {
    try {
      client(id).install({"/Applications/\xff/CorvaneMCP", ENTRY.env});
      ADD_FAILURE() << "installed " << *config(id);
    } catch (const InstallError& e) {
      EXPECT_EQ(e.description,
                "The path of CorvaneMCP, /Applications/\uFFFD/CorvaneMCP, is not valid UTF-8, so "
                "it cannot be written into the app's configuration. Move CorvaneMCP to a folder "
                "whose name is valid UTF-8, then try again.");
    }
    EXPECT_EQ(config(id), std::nullopt);
  }
}

}  // namespace
}  // namespace corvane::testing
