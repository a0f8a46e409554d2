// Whole sessions with the window and keyboard tools, over pipes against a scenario file, read
// back from the simulated desktop's journal; and a termination signal during a long hold.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "SimSession.hpp"

namespace corvane::testing {
namespace {

class KeyboardSession : public SimSession {};

TEST_F(KeyboardSession, ListSelectTypePressHoldLaunchAndRelease) {
  Subprocess server({binaryPath()}, env(FIXTURES / "desktop.json"));

  // The whole catalogue, in the order written once in the fixture the conformance client reads.
  server.write(R"({"jsonrpc":"2.0","id":0,"method":"tools/list"})"
               "\n");
  const auto list = readJSON(server.readLine().value_or(""));
  ASSERT_TRUE(list);
  std::vector<std::string> names;
  for (const JSON& tool : list->find("result")->find("tools")->asArray())
    names.push_back(tool.find("name")->asString());
  std::ifstream catalogueFile(FIXTURES / "catalogue.json");
  const auto catalogue = readJSON(std::string(std::istreambuf_iterator<char>(catalogueFile), {}));
  ASSERT_TRUE(catalogue && catalogue->isArray());
  std::vector<std::string> expected;
  for (const JSON& name : catalogue->asArray()) expected.push_back(name.asString());
  EXPECT_EQ(names, expected);

  const auto windows = readJSON(call(server, "list_windows"));
  ASSERT_TRUE(windows);
  std::vector<std::string> listed;
  for (const JSON& w : windows->asArray()) {
    listed.push_back(w.find("id")->asString() + " " + w.find("app")->asString() + ": " +
                     w.find("title")->asString());
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"w1 Scratch Pad: Notes", "w2 Corvane: Test iPhone",
                                              "w3 Corvane: Corvane", "w4 Slowpoke: Waiting"}));

  const auto selected =
      readJSON(call(server, "select_window", JSON::object({{"window_id", "w1"}})));
  ASSERT_TRUE(selected);
  EXPECT_EQ(*selected->find("focus_confirmed"), JSON(true));
  EXPECT_EQ(*selected->find("mouse_mode"), JSON());

  EXPECT_EQ(call(server, "type_text",
                 JSON::object({{"text", "Hello, World!\n"}, {"per_key_delay_ms", 0}})),
            "Typed 14 characters in Scratch Pad");
  EXPECT_EQ(
      call(server, "press_keys", JSON::object({{"keys", JSON::array({"delete", "shift+1"})}})),
      "Pressed delete shift+1 in Scratch Pad");
  EXPECT_EQ(call(server, "hold_key", JSON::object({{"key", "space"}, {"duration_ms", 10000}})),
            "Held space for 10000 ms in Scratch Pad");
  EXPECT_EQ(call(server, "release_modifiers"),
            "Released cmd, shift, option, ctrl and fn in Scratch Pad");

  // A window whose app never comes forward is selected all the same, with a warning on input.
  call(server, "select_window", JSON::object({{"app", "slowpoke"}}));
  EXPECT_EQ(call(server, "press_keys", JSON::object({{"keys", "a"}})),
            "Pressed a in Slowpoke WARNING: Slowpoke did not report itself frontmost within 800 "
            "ms, so it may not "
            "have received these keys. Verify the effect before relying on it.");

  call(server, "select_window", JSON::object({{"app", "corvane"}, {"title_contains", "iphone"}}));
  EXPECT_EQ(
      call(server, "launch_ios_app", JSON::object({{"app_name", "Maps"}})),
      "Sent the launch sequence for 'Maps' through Corvane (cmd+h, cmd+space, 'Maps', return). Not "
      "verified: check the mirror.");
  EXPECT_EQ(call(server, "release_window"),
            "Released Corvane (Test iPhone); activation chord sent again.");
  EXPECT_EQ(call(server, "type_text", JSON::object({{"text", "x"}}), true),
            "No window selected. Call list_windows, then select_window.");

  const auto end = server.wait();
  EXPECT_EQ(end.status, 0);
  for (const char* line :
       {"selected w1: Scratch Pad - Notes (focus_confirmed=true)",
        "type_text Scratch Pad len=14 unicode_fallback=0", "press_keys Scratch Pad n=2 x1",
        R"(hold_key Scratch Pad key='space' mods=[] ms=10000)", "release_modifiers Scratch Pad",
        "focus not confirmed within 800 ms for Slowpoke (2 retries)",
        "selected w4: Slowpoke - Waiting (focus_confirmed=false)",
        "launch_ios_app 'Maps' via Corvane", "released Corvane (Test iPhone)"}) {
    EXPECT_NE(end.err.find(std::string(" [corvane-mcp] ") + line + "\n"), std::string::npos)
        << line;
  }

  // What the desktop saw: the text arrived, the delete took the line feed, shift+1 added "!",
  // and the held space typed one blank.
  const auto documents = journalLines("document");
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(documents.back().find("text")->asString(), "Hello, World!! ");
  // The hold, after the blank of the typed text: one key-down, ten seconds of virtual time, one
  // key-up.
  std::vector<double> spaceTimes;
  for (const JSON& post : journalLines("post")) {
    if (post.find("key")->asNumber() == 49 && post.find("to")->asNumber() == 4102) {
      spaceTimes.push_back(post.find("t")->asNumber());
    }
  }
  ASSERT_EQ(spaceTimes.size(), 4u);
  EXPECT_NEAR(spaceTimes[3] - spaceTimes[2], 10.0, 1e-6);
  // Nothing was ever sent to the accessory app, or to the system-wide stream.
  for (const JSON& post : journalLines("post")) {
    EXPECT_NE(post.find("to")->asNumber(), 4104);
    EXPECT_TRUE(post.find("to")->isNumber());
  }
}

TEST_F(KeyboardSession, TerminationCutsALongHoldShortAndNothingQueuedStarts) {
  Subprocess server({binaryPath()}, env(FIXTURES / "real-clock-editor.json"));
  call(server, "list_windows");
  call(server, "select_window", JSON::object({{"window_id", "w1"}}));
  // A hold of ten seconds, and two more calls already waiting behind it.
  server.write(request(99, "hold_key",
                       JSON::object({{"key", "a"},
                                     {"duration_ms", 10000},
                                     {"modifiers", JSON::array({"shift"})}})) +
               request(100, "type_text", JSON::object({{"text", "late"}})) +
               request(101, "hold_key", JSON::object({{"key", "b"}})));

  // Wait for the key-down to reach the desktop, then ask the server to stop mid-hold.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto keyDowns = [&] {
    int n = 0;
    for (const JSON& post : journalLines("post")) n += post.find("type")->asNumber() == 10;
    return n;
  };
  while (keyDowns() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(keyDowns(), 1) << "the hold never started";
  server.sendSignal(SIGTERM);

  // The running call answers at once that it was cut short; nothing queued is answered.
  const auto answer = server.readLine();
  ASSERT_TRUE(answer) << "the running call was cut off";
  const auto response = readJSON(*answer);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->find("id")->asNumber(), 99);
  const JSON* result = response->find("result");
  EXPECT_TRUE(result->find("isError")->asBool());
  EXPECT_EQ(result->find("content")->asArray().at(0).find("text")->asString(),
            "Holding a in Scratch Pad was cut short by shutdown before 10000 ms had passed; "
            "every key and modifier was released.");
  EXPECT_FALSE(server.readLine()) << "a queued request ran after the signal";

  const auto end = server.waitKeepingStdinOpen();
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, 0);
  // The key and shift went up, then the release sweep, and nothing of the queued calls.
  const auto posts = journalLines("post");
  ASSERT_EQ(posts.size(), 9u);
  EXPECT_EQ(posts[2].find("type")->asNumber(), 11);
  EXPECT_EQ(posts[2].find("key")->asNumber(), 0);
  EXPECT_EQ(posts[3].find("flags")->asNumber(), 0);
  EXPECT_EQ(posts.back().find("key")->asNumber(), 63);
}

}  // namespace
}  // namespace corvane::testing
