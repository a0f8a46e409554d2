#pragma once
// A window engine on a simulated desktop with the virtual clock, for engine and tool tests:
// describe the desktop in `scenario`, adjust `settings`, call start(), then read what the engine
// did from the journal and the log lines it wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "keys/KeyTables.hpp"
#include "mcp/McpServer.hpp"
#include "platform/sim/SimDesktop.hpp"
#include "tools/RegisterTools.hpp"

namespace corvane::testing {

// One posted keyboard event as the journal shows it.
struct Posted {
  int type = 0;  // 10 key down, 11 key up, 12 flags changed
  int key = 0;
  std::uint64_t flags = 0;
  std::string text;
  bool operator==(const Posted&) const = default;
};

inline void PrintTo(const Posted& p, std::ostream* os) {
  *os << "{type " << p.type << ", key " << p.key << ", flags 0x" << std::hex << p.flags << std::dec;
  if (!p.text.empty()) *os << ", text '" << p.text << "'";
  *os << "}";
}

// Shorthands for expected sequences.
inline Posted down(int key, std::uint64_t flags = 0, std::string text = "") {
  return {10, key, flags, std::move(text)};
}
inline Posted up(int key, std::uint64_t flags = 0, std::string text = "") {
  return {11, key, flags, std::move(text)};
}
inline Posted mod(int key, std::uint64_t flags) { return {12, key, flags, ""}; }

constexpr std::uint64_t CMD = 0x100000, SHIFT = 0x20000, OPTION = 0x80000, CTRL = 0x40000;

// The release sweep every keyboard tool ends with.
inline std::vector<Posted> releaseSweep() {
  return {mod(55, 0), mod(56, 0), mod(58, 0), mod(59, 0), mod(63, 0)};
}

// A key stroke as the tools send it: the modifiers down in order, the key, the modifiers up in
// reverse. The order itself is pinned down event by event in KeyEventsTest.
inline std::vector<Posted> stroke(int key, const std::vector<std::string>& modifiers = {},
                                  std::string text = "") {
  std::vector<Posted> events;
  std::uint64_t flags = 0;
  for (const auto& name : modifiers) {
    flags |= MODIFIER_BY_NAME.at(name).mask;
    events.push_back(mod(MODIFIER_BY_NAME.at(name).keycode, flags));
  }
  events.push_back(down(key, flags, text));
  events.push_back(up(key, flags, text));
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
    flags &= ~MODIFIER_BY_NAME.at(*it).mask;
    events.push_back(mod(MODIFIER_BY_NAME.at(*it).keycode, flags));
  }
  return events;
}

inline std::vector<Posted> concat(std::vector<std::vector<Posted>> parts) {
  std::vector<Posted> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One posted mouse or scroll event as the journal shows it. `to` is the pid, or -1 for the
// system's stream.
struct MousePost {
  Pid to = 0;
  int type = 0;  // 1/2 left down/up, 3/4 right down/up, 5 moved, 22 scroll
  std::optional<double> x{}, y{};
  int button = 0;
  std::optional<std::int64_t> dx{}, dy{}, click{};
  int wheel1 = 0, wheel2 = 0;
  bool operator==(const MousePost&) const = default;
};

inline void PrintTo(const MousePost& p, std::ostream* os) {
  *os << "{to " << p.to << ", type " << p.type;
  if (p.x) *os << ", at " << *p.x << "," << *p.y;
  if (p.type != 22) *os << ", button " << p.button;
  if (p.dx) *os << ", dx " << *p.dx;
  if (p.dy) *os << ", dy " << *p.dy;
  if (p.click) *os << ", click " << *p.click;
  if (p.type == 22) *os << ", wheel " << p.wheel1 << "/" << p.wheel2;
  *os << "}";
}

inline constexpr Pid HID = -1;

class EngineFixture : public ::testing::Test {
 protected:
  sim::Scenario scenario;
  Settings settings;
  std::unique_ptr<sim::SimDesktop> desktop;
  std::unique_ptr<Engine> engine;
  std::vector<std::string> logLines;

  void start() {
    desktop = std::make_unique<sim::SimDesktop>(scenario, sim::SimOptions{.keepJournal = true});
    engine = std::make_unique<Engine>(
        *desktop, settings, [this](std::string_view line) { logLines.emplace_back(line); });
  }

  // Where the journal stands now, to read only what follows.
  size_t mark() const { return desktop->journal().size(); }

  std::vector<JSON> lines(std::string_view op, size_t from = 0) const {
    std::vector<JSON> out;
    const auto& all = desktop->journal();
    for (size_t i = from; i < all.size(); ++i) {
      if (all[i].find("op")->asString() == op) out.push_back(all[i]);
    }
    return out;
  }

  std::vector<Posted> posted(size_t from = 0) const {
    std::vector<Posted> out;
    for (const JSON& line : lines("post", from)) {
      Posted p;
      p.type = static_cast<int>(line.find("type")->asNumber());
      p.key = static_cast<int>(line.find("key")->asNumber());
      p.flags = static_cast<std::uint64_t>(line.find("flags")->asNumber());
      if (const JSON* text = line.find("text")) p.text = text->asString();
      out.push_back(p);
    }
    return out;
  }

  // The mouse and scroll events posted since `from`, each with its journal time.
  std::vector<MousePost> mousePosts(size_t from = 0, std::vector<double>* times = nullptr) const {
    std::vector<MousePost> out;
    for (const JSON& line : lines("post", from)) {
      const int type = static_cast<int>(line.find("type")->asNumber());
      if (type >= 10 && type <= 12) continue;  // keyboard
      MousePost p;
      const JSON* to = line.find("to");
      p.to = to->isNumber() ? static_cast<Pid>(to->asNumber()) : HID;
      p.type = type;
      const auto number = [&line](const char* name) -> std::optional<double> {
        const JSON* m = line.find(name);
        return m ? std::optional<double>(m->asNumber()) : std::nullopt;
      };
      const auto integer = [&number](const char* name) -> std::optional<std::int64_t> {
        const auto v = number(name);
        return v ? std::optional<std::int64_t>(static_cast<std::int64_t>(*v)) : std::nullopt;
      };
      p.x = number("x");
      p.y = number("y");
      p.button = static_cast<int>(number("button").value_or(0));
      p.dx = integer("dx");
      p.dy = integer("dy");
      p.click = integer("click");
      p.wheel1 = static_cast<int>(number("wheel1").value_or(0));
      p.wheel2 = static_cast<int>(number("wheel2").value_or(0));
      out.push_back(p);
      if (times) times->push_back(line.find("t")->asNumber());
    }
    return out;
  }

  // Times of the journal lines of `op` whose `attribute` member (or `action`) equals `name`.
  std::vector<double> timesOf(std::string_view op, std::string_view member, std::string_view name,
                              size_t from = 0) const {
    std::vector<double> out;
    for (const JSON& line : lines(op, from)) {
      const JSON* m = line.find(member);
      if (m && m->isString() && m->asString() == name) out.push_back(line.find("t")->asNumber());
    }
    return out;
  }

  double now() { return desktop->clock().uptime(); }

  bool logged(const std::string& line) const {
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
  }

  // The message of the ToolError `action` throws; a test failure when it throws none.
  static std::string failure(const std::function<void()>& action) {
    try {
      action();
    } catch (const ToolError& e) {
      return e.message();
    }
    ADD_FAILURE() << "no ToolError";
    return "";
  }
};

// The same desktop behind a server with every tool registered, driven through MCPServer::handle.
class ToolFixture : public EngineFixture {
 protected:
  std::unique_ptr<MCPServer> server;
  int nextId = 1;

  void start() {
    EngineFixture::start();
    serve();
  }

  // A server with every tool over the engine as it is now; called again after replacing it.
  void serve() {
    server = std::make_unique<MCPServer>("corvane-mcp", "test", "");
    registerTools(*server, *engine);
  }

  // Lists the desktop and selects one window; the journal (from `from`) and the log are read
  // from there on.
  void startWith(const char* windowId) {
    start();
    ok("list_windows");
    ok("select_window", JSON::object({{"window_id", windowId}}));
    from = mark();
    logLines.clear();
  }
  size_t from = 0;

  struct Outcome {
    std::string text;
    bool isError = false;
  };

  Outcome call(std::string_view tool, JSON arguments = JSON::object()) {
    const JSON request = JSON::object({
        {"jsonrpc", "2.0"},
        {"id", nextId++},
        {"method", "tools/call"},
        {"params", JSON::object({{"name", tool}, {"arguments", std::move(arguments)}})},
    });
    const auto response = server->handle(request);
    EXPECT_TRUE(response);
    if (!response) return {};
    const JSON* result = response->find("result");
    EXPECT_TRUE(result) << "no result for " << tool;
    if (!result) return {};
    const auto& content = result->find("content")->asArray();
    EXPECT_EQ(content.size(), 1u);
    return {content.at(0).find("text")->asString(), result->find("isError")->asBool()};
  }

  // A call that must succeed; its text.
  std::string ok(std::string_view tool, JSON arguments = JSON::object()) {
    const Outcome out = call(tool, std::move(arguments));
    EXPECT_FALSE(out.isError) << tool << ": " << out.text;
    return out.text;
  }

  // A call that must fail; its message.
  std::string fails(std::string_view tool, JSON arguments = JSON::object()) {
    const Outcome out = call(tool, std::move(arguments));
    EXPECT_TRUE(out.isError) << tool << " succeeded: " << out.text;
    return out.text;
  }

  JSON okJSON(std::string_view tool, JSON arguments = JSON::object()) {
    const auto parsed = readJSON(ok(tool, std::move(arguments)));
    EXPECT_TRUE(parsed);
    return parsed.value_or(JSON());
  }
};

}  // namespace corvane::testing
