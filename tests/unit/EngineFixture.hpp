#pragma once
// A window engine on a simulated desktop with the virtual clock, for engine and tool tests:
// describe the desktop in `scenario`, adjust `settings`, call start(), then read what the engine
// did from the journal and the log lines it wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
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
};

// The same desktop behind a server with every tool registered, driven through MCPServer::handle.
class ToolFixture : public EngineFixture {
 protected:
  MCPServer server{"corvane-mcp", "test", ""};
  int nextId = 1;

  void start() {
    EngineFixture::start();
    registerTools(server, [this]() -> Engine& { return *engine; });
  }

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
    const auto response = server.handle(request);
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
