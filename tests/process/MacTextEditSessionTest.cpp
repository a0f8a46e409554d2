// The server against the Mac's own desktop and a real app: a new TextEdit document is selected,
// typed into and captured, and its text is read back through AppleScript. Built on Macs only.
//
// The server runs with CORVANE_MCP_NO_DISCLAIM=1, so the grants that count are those of the
// terminal running the tests: Accessibility (and Screen Recording for the capture), and
// Automation of TextEdit for the read-back. Without Accessibility the test skips and says so.

#include <filesystem>

#include "Eventually.hpp"
#include "SimSession.hpp"
#include "text/Base64.hpp"

namespace corvane::testing {
namespace {

const char* const TEXTEDIT = "/System/Applications/TextEdit.app";

std::string appleScript(const std::vector<std::string>& lines) {
  std::vector<std::string> argv{"/usr/bin/osascript"};
  for (const std::string& line : lines) {
    argv.push_back("-e");
    argv.push_back(line);
  }
  ExitResult result = runToEnd(argv);
  std::string out = result.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class MacTextEditSession : public SimSession {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(TEXTEDIT)) GTEST_SKIP() << "TextEdit is not installed";
    document = appleScript({"tell application \"TextEdit\"", "set d to make new document",
                            "return name of d", "end tell"});
    if (document.empty()) GTEST_SKIP() << "AppleScript cannot drive TextEdit (Automation grant?)";
  }
  void TearDown() override {
    if (!document.empty()) {
      appleScript({"tell application \"TextEdit\" to close document \"" + document +
                   "\" saving no"});
    }
  }

  Env macEnv() {
    Env e = env({});
    e["CORVANE_MCP_PLATFORM"] = "macos";
    e["CORVANE_MCP_SIM_JOURNAL"] = std::nullopt;
    e["CORVANE_MCP_NO_DISCLAIM"] = "1";
    return e;
  }

  std::string documentText() {
    return appleScript({"tell application \"TextEdit\" to get text of document \"" + document +
                        "\""});
  }

  std::string document;
};

TEST_F(MacTextEditSession, TypesIntoANewDocumentAndCapturesIt) {
  Subprocess server({binaryPath()}, macEnv());
  const auto access = readJSON(call(server, "check_access"));
  ASSERT_TRUE(access);
  if (!access->find("trusted")->asBool()) {
    GTEST_SKIP() << "Accessibility is not granted to the terminal running the tests";
  }

  const auto selected = readJSON(call(
      server, "select_window", JSON::object({{"app", "TextEdit"}, {"title_contains", document}})));
  ASSERT_TRUE(selected);
  EXPECT_EQ(*selected->find("title"), JSON(document));

  EXPECT_EQ(call(server, "type_text", JSON::object({{"text", "Hello é€"}})),
            "Typed 8 characters in TextEdit (2 sent as Unicode text events)");
  EXPECT_TRUE(eventually(5, [&] { return documentText() == "Hello é€"; })) << documentText();

  // Select all and replace it: the chord reaches the app with its modifier.
  call(server, "press_keys", JSON::object({{"keys", JSON::array({"cmd+a"})}}));
  call(server, "type_text", JSON::object({{"text", "x"}}));
  EXPECT_TRUE(eventually(5, [&] { return documentText() == "x"; })) << documentText();

  if (access->find("screen_recording")->asBool()) {
    const int id = nextId++;
    server.write(request(id, "capture_window", JSON::object()));
    const auto line = server.readLine();
    ASSERT_TRUE(line);
    const auto response = readJSON(*line);
    ASSERT_TRUE(response);
    const JSON& content = *response->find("result")->find("content");
    ASSERT_EQ(content.asArray().size(), 2u) << *line;
    EXPECT_EQ(*content.asArray()[1].find("mimeType"), JSON("image/png"));
    const auto png = text::base64Decode(content.asArray()[1].find("data")->asString());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->substr(1, 3), "PNG");
  }
  EXPECT_EQ(server.wait().status, 0);
}

}  // namespace
}  // namespace corvane::testing
