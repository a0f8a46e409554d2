#pragma once
// A case of the desktop tables: one desktop of desktopsUnderTest(), started anew for the case,
// and the server under test driven over pipes against it.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "DesktopUnderTest.hpp"
#include "Eventually.hpp"
#include "SimSession.hpp"

namespace corvane::testing {

class DesktopFixture : public SimSession {
 protected:
  // Starts `kind`; the case skips, saying why, when the desktop is not installed here.
  void startDesktop(const DesktopKind& kind) {
    desktop = kind.start();
    if (!desktop->installed()) GTEST_SKIP() << kind.name << " is not installed: " << desktop->problem();
    ASSERT_TRUE(desktop->running()) << kind.name << " did not start: " << desktop->problem();
    fs::create_directories(scratch);
  }

  void TearDown() override {
    desktop.reset();
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    SimSession::TearDown();
  }

  // The server's environment: the desktop's, with the settings from the test and a temporary
  // folder of its own, to see what a run leaves there.
  Env serverEnv() {
    Env e = x11ServerEnv("");
    for (const auto& [name, value] : desktop->serverEnvironment()) e[name] = value;
    e["TMPDIR"] = scratch.string();
    return e;
  }

  LoggingWindow startWindow(const std::string& title, std::uint32_t rgb = 0xffffff,
                            Rect frame = {100, 120, 400, 300}) {
    auto window = desktop->startLoggingWindow(title, rgb, frame);
    EXPECT_TRUE(window) << desktop->name() << ": no window for " << title;
    return window.value_or(LoggingWindow{});
  }

  // The id list_windows gives the window of this process.
  std::string windowId(Subprocess& server, const LoggingWindow& window) {
    const auto list = readJSON(call(server, "list_windows"));
    if (!list) return "";
    for (const JSON& w : list->asArray()) {
      if (w.find("pid")->asNumber() == window.pid) return w.find("id")->asString();
    }
    return "";
  }

  // Selects the window and asserts that it has the focus.
  void select(Subprocess& server, const LoggingWindow& window) {
    const std::string id = windowId(server, window);
    ASSERT_FALSE(id.empty()) << desktop->name() << ": " << window.title << " is not listed";
    const auto selected = readJSON(call(server, "select_window", JSON::object({{"window_id", id}})));
    ASSERT_TRUE(selected);
    ASSERT_EQ(*selected->find("focus_confirmed"), JSON(true)) << desktop->name();
  }

  // The answer to a call sent earlier: its text and whether it was an error.
  std::pair<std::string, bool> answer(Subprocess& server,
                                      std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    const auto line = server.readLine(wait);
    if (!line) return {"(no answer)", false};
    const auto response = readJSON(*line);
    const JSON* result = response ? response->find("result") : nullptr;
    if (!result) return {*line, false};
    return {result->find("content")->asArray().at(0).find("text")->asString(),
            result->find("isError")->asBool()};
  }

  std::unique_ptr<DesktopUnderTest> desktop;
  fs::path scratch = fs::temp_directory_path() / ("cvmcp-desktop-" + std::to_string(getpid()));
};

}  // namespace corvane::testing
