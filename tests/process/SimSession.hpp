#pragma once
// A server process on the simulated desktop, driven over pipes as an AI app drives it, with the
// desktop's journal to read back what happened.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../unit/PngPixels.hpp"
#include "Subprocess.hpp"
#include "json/Json.hpp"
#include "text/Base64.hpp"

namespace corvane::testing {

using Env = std::map<std::string, std::optional<std::string>>;
namespace fs = std::filesystem;

const fs::path FIXTURES = fs::path(__FILE__).parent_path().parent_path() / "fixtures";

// The server on the X desktop at `display`, with the settings from the test, not from whoever
// runs it.
inline Env x11ServerEnv(const std::string& display) {
  Env e{{"CORVANE_MCP_PLATFORM", "x11"}, {"DISPLAY", display}};
  for (const char* name : {"CORVANE_MCP_SIM", "KEYS_DEFAULT_APP", "KEYS_DEFAULT_WINDOW",
                           "KEYS_ACTIVATE", "KEYS_KEY_DELAY_MS", "KEYS_FOCUS_TIMEOUT_MS",
                           "KEYS_FOCUS_SETTLE_MS", "KEYS_ACTIVATE_CHORD",
                           "KEYS_ACTIVATE_CHORD_APPS"}) {
    e[name] = std::nullopt;
  }
  return e;
}

class SimSession : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove(journal); }

  // `scenario` empty: the built-in demo desktop.
  Env env(const fs::path& scenario) {
    // The settings come from this test, not from whoever runs it.
    Env e{{"CORVANE_MCP_PLATFORM", "sim"},
          {"CORVANE_MCP_SIM", scenario.empty() ? std::nullopt : std::optional(scenario.string())},
          {"CORVANE_MCP_SIM_JOURNAL", journal}};
    for (const char* name : {"KEYS_DEFAULT_APP", "KEYS_DEFAULT_WINDOW", "KEYS_ACTIVATE",
                             "KEYS_KEY_DELAY_MS", "KEYS_FOCUS_TIMEOUT_MS", "KEYS_FOCUS_SETTLE_MS",
                             "KEYS_ACTIVATE_CHORD", "KEYS_ACTIVATE_CHORD_APPS"}) {
      e[name] = std::nullopt;
    }
    return e;
  }

  static std::string request(int id, std::string_view tool, const JSON& arguments) {
    const JSON message =
        JSON::object({{"jsonrpc", "2.0"},
                      {"id", id},
                      {"method", "tools/call"},
                      {"params", JSON::object({{"name", tool}, {"arguments", arguments}})}});
    return *writeJSON(message) + "\n";
  }

  // Calls a tool and returns its result's one text; fails the test on an error result.
  std::string call(Subprocess& server, std::string_view tool,
                   const JSON& arguments = JSON::object(), bool expectError = false) {
    const int id = nextId++;
    server.write(request(id, tool, arguments));
    const auto line = server.readLine();
    EXPECT_TRUE(line) << "no answer to " << tool;
    if (!line) return "";
    const auto response = readJSON(*line);
    EXPECT_TRUE(response) << *line;
    const JSON* result = response ? response->find("result") : nullptr;
    EXPECT_TRUE(result) << *line;
    if (!result) return "";
    EXPECT_EQ(response->find("id")->asNumber(), id);
    EXPECT_EQ(result->find("isError")->asBool(), expectError) << tool << ": " << *line;
    return result->find("content")->asArray().at(0).find("text")->asString();
  }

  // What capture_window answered: its text and its image.
  struct Capture {
    std::string text;
    RgbaImage image;
  };
  // Calls capture_window; none, with the test failed saying why, unless it answers a text and
  // a PNG.
  std::optional<Capture> captureWindow(Subprocess& server, const JSON& arguments = JSON::object()) {
    server.write(request(nextId++, "capture_window", arguments));
    const std::string line = server.readLine().value_or("");
    const auto response = readJSON(line);
    const JSON* result = response ? response->find("result") : nullptr;
    const JSON* content = result ? result->find("content") : nullptr;
    if (!content || content->asArray().size() != 2) {
      ADD_FAILURE() << "capture_window answered no text and image: " << line;
      return std::nullopt;
    }
    const auto png = text::base64Decode(content->asArray()[1].find("data")->asString());
    auto image = png ? decodePng(*png) : std::nullopt;
    if (!image) {
      ADD_FAILURE() << "capture_window's image is not a PNG";
      return std::nullopt;
    }
    return Capture{content->asArray()[0].find("text")->asString(), std::move(*image)};
  }

  std::vector<JSON> journalLines(std::string_view op = "") {
    std::vector<JSON> out;
    std::ifstream in(journal);
    for (std::string line; std::getline(in, line);) {
      auto parsed = readJSON(line);
      if (!parsed) {
        ADD_FAILURE() << "journal line is not JSON: " << line;
        continue;
      }
      if (op.empty() || parsed->find("op")->asString() == op) out.push_back(std::move(*parsed));
    }
    return out;
  }

  std::string journal =
      fs::temp_directory_path() / ("cvmcp-session-" + std::to_string(getpid()) + ".jsonl");
  int nextId = 1;
};

}  // namespace corvane::testing
