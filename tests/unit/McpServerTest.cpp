// The JSON-RPC layer: dispatch, response shapes, tool results and the line loop.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <stdexcept>

#include "base/WriteAll.hpp"
#include "base/Log.hpp"
#include "mcp/McpServer.hpp"

namespace corvane {
namespace {

JSON parse(std::string_view text) { return readJSON(text).value(); }

Tool toolReturning(std::string name, std::function<ToolResult(const Args&)> handler) {
  return Tool{std::move(name), "d", JSON::object({{"type", "object"}}), std::move(handler)};
}

class McpServerTest : public ::testing::Test {
 protected:
  McpServerTest() : server("corvane-mcp", "2.1.5", "Use the tools.") {
    server.registerTool(toolReturning("text", [](const Args& a) { return JSON(a.string("s", "hi")); }));
    server.registerTool(toolReturning("items", [](const Args&) {
      return ToolResult("a", ToolImage{"image/png", "iVBORw0K"});
    }));
    server.registerTool(toolReturning("object", [](const Args&) {
      return JSON::object({{"b", 1}, {"a", JSON::array({true})}});
    }));
    server.registerTool(toolReturning("nan", [](const Args&) { return JSON(std::nan("")); }));
    server.registerTool(toolReturning("fails", [](const Args&) -> JSON { throw ToolError("No window."); }));
    server.registerTool(toolReturning("crashes", [](const Args&) -> JSON { throw std::runtime_error("boom"); }));
    server.registerTool(toolReturning("args", [](const Args& a) {
      return JSON(std::to_string(a.raw().size()));
    }));
  }

  JSON call(const JSON& params) {
    return handle(JSON::object({{"jsonrpc", "2.0"}, {"id", 9}, {"method", "tools/call"}, {"params", params}}));
  }
  JSON handle(const JSON& message) { return server.handle(message).value_or(JSON("<no response>")); }

  MCPServer server;
};

JSON toolResult(std::string text, bool isError) {
  return JSON::object({{"content", JSON::array({JSON::object({{"type", "text"}, {"text", std::move(text)}})})},
                       {"isError", isError}});
}

TEST_F(McpServerTest, ToolResultShapes) {
  const std::pair<const char*, JSON> cases[] = {
      {"text", toolResult("hi", false)},
      {"items", JSON::object({{"content", JSON::array({JSON::object({{"type", "text"}, {"text", "a"}}),
                                                        JSON::object({{"type", "image"},
                                                                      {"mimeType", "image/png"},
                                                                      {"data", "iVBORw0K"}})})},
                              {"isError", false}})},
      {"object", toolResult("{\n  \"a\": [\n    true\n  ],\n  \"b\": 1\n}", false)},
      {"nan", toolResult("null", false)},
      {"fails", toolResult("No window.", true)},
      {"crashes", toolResult("boom", true)},
  };
  for (const auto& [name, expected] : cases) {
    const JSON response = call(JSON::object({{"name", name}}));
    EXPECT_EQ(response, JSON::object({{"jsonrpc", "2.0"}, {"id", 9}, {"result", expected}})) << name;
  }
}

TEST_F(McpServerTest, ArgumentsMustBeAnObject) {
  EXPECT_EQ(*call(JSON::object({{"name", "args"}, {"arguments", JSON::array({1, 2})}})).find("result"),
            toolResult("0", false));
  EXPECT_EQ(*call(JSON::object({{"name", "args"}, {"arguments", JSON::object({{"k", 1}})}})).find("result"),
            toolResult("1", false));
}

TEST_F(McpServerTest, ProtocolErrors) {
  const std::pair<JSON, JSON> cases[] = {
      {JSON::object({{"name", "nope"}}), JSON::object({{"code", -32602}, {"message", "Unknown tool: nope"}})},
      {JSON::object(), JSON::object({{"code", -32602}, {"message", "Unknown tool: "}})},
      {JSON::object({{"name", 3}}), JSON::object({{"code", -32602}, {"message", "Unknown tool: "}})},
  };
  for (const auto& [params, error] : cases)
    EXPECT_EQ(call(params), JSON::object({{"jsonrpc", "2.0"}, {"id", 9}, {"error", error}}));
  EXPECT_EQ(handle(parse(R"({"id":"x","method":"resources/list"})")),
            parse(R"({"jsonrpc":"2.0","id":"x","error":{"code":-32601,"message":"Method not found: resources/list"}})"));
}

TEST_F(McpServerTest, MessagesThatGetNoAnswer) {
  for (const char* text : {R"(42)", R"("ping")", R"({"id":1})", R"({"id":1,"method":7})",
                           R"({"method":"ping"})", R"({"method":"tools/call","params":{"name":"fails"}})",
                           R"({"method":"notifications/initialized"})"})
    EXPECT_FALSE(server.handle(parse(text)).has_value()) << text;
}

TEST_F(McpServerTest, IdsComeBackUnchanged) {
  for (const char* id : {"null", "\"abc\"", "7", "2.5", "[1]", "{\"k\":1}"}) {
    const JSON response = handle(parse(std::string(R"({"method":"ping","id":)") + id + "}"));
    EXPECT_EQ(*response.find("id"), parse(id)) << id;
    EXPECT_EQ(*response.find("result"), JSON::object()) << id;
  }
}

TEST_F(McpServerTest, InitializeNegotiatesTheVersion) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"protocolVersion":"2025-11-25"})", "2025-11-25"},
      {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
      {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
      {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
      {R"({"protocolVersion":"1999-01-01"})", "2025-11-25"},
      {R"({"protocolVersion":20250618})", "2025-11-25"},
      {R"([1])", "2025-11-25"},
  };
  for (const auto& [params, version] : cases) {
    const JSON response = handle(parse(std::string(R"({"id":1,"method":"initialize","params":)") + params + "}"));
    EXPECT_EQ(*response.find("result"),
              JSON::object({{"protocolVersion", version},
                            {"capabilities", parse(R"({"tools":{"listChanged":false}})")},
                            {"serverInfo", parse(R"({"name":"corvane-mcp","version":"2.1.5"})")},
                            {"instructions", "Use the tools."}}))
        << params;
  }
}

TEST_F(McpServerTest, SecondRegistrationReplacesInPlace) {
  server.registerTool(Tool{"text", "second", JSON::object(), [](const Args&) { return JSON("2"); }});
  const JSON list = *handle(parse(R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})")).find("result");
  const auto& tools = list.find("tools")->asArray();
  ASSERT_EQ(tools.size(), 7u);
  EXPECT_EQ(tools[0], JSON::object({{"name", "text"}, {"description", "second"}, {"inputSchema", JSON::object()}}));
  EXPECT_EQ(tools[1].find("name")->asString(), "items");
  EXPECT_EQ(*call(JSON::object({{"name", "text"}})).find("result"), toolResult("2", false));
}

TEST_F(McpServerTest, ToolCallsHoldTheLock) {
  bool lockedDuringCall = false;
  server.registerTool(toolReturning("probe", [&](const Args&) {
    lockedDuringCall = server.busy();
    return JSON("ok");
  }));
  call(JSON::object({{"name", "probe"}}));
  EXPECT_TRUE(lockedDuringCall);
  EXPECT_FALSE(server.busy());  // released afterwards
  const auto held = server.stop();  // so a shutdown gets it at once
  EXPECT_TRUE(held.owns_lock());
  EXPECT_TRUE(server.stopping());
}

// Runs the loop over `input` and returns everything written.
std::string serve(MCPServer& server, const std::string& input) {
  int in[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_TRUE(writeAll(in[1], input));
  close(in[1]);
  const int out = memfd_create("out", 0);
  server.run(in[0], out);
  close(in[0]);
  std::string written(static_cast<size_t>(lseek(out, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(out, written.data(), written.size(), 0), static_cast<ssize_t>(written.size()));
  close(out);
  return written;
}

TEST_F(McpServerTest, LineLoop) {
  const std::string input =
      "\n   \r\n"                                              // blank lines: nothing
      "{\n"                                                    // parse error
      "42\n\"text\"\n[]\n"                                     // scalars and an empty batch: nothing
      "[{\"id\":1,\"method\":\"ping\"},{\"method\":\"ping\"}]\n"  // one response in an array
      "[{\"method\":\"ping\"}]\n"                              // only notifications: nothing
      "\t{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"text\",\"arguments\":{\"s\":\"a\xff/b\"}}}\r\n"
      "{\"id\":3,\"method\":\"ping\"}";                        // last line without a terminator
  EXPECT_EQ(serve(server, input),
            "{\"error\":{\"code\":-32700,\"message\":\"Parse error\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n"
            "[{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}]\n"
            "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{\"content\":[{\"text\":\"a\xEF\xBF\xBD/b\",\"type\":\"text\"}],"
            "\"isError\":false}}\n"
            "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST_F(McpServerTest, FailedWriteReportsTheClosedOutput) {
  int closedCalls = 0;
  server.onOutputClosed = [&] { ++closedCalls; };
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);  // the reader has gone away
  signal(SIGPIPE, SIG_IGN);
  server.send(JSON::object(), fds[1]);
  close(fds[1]);
  EXPECT_EQ(closedCalls, 1);
}

TEST(Log, LineFormat) {
  setenv("TZ", "UTC", 1);
  tzset();
  // 2026-03-04 05:06:07.089 UTC
  EXPECT_EQ(formatLogLine("hello", 1772600767089LL), "2026-03-04 05:06:07,089 [corvane-mcp] hello");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The loop over input of any size (a pipe would fill up before the loop starts reading).
std::string serveLarge(MCPServer& server, const std::string& input) {
  const int in = memfd_create("in", 0);
  EXPECT_TRUE(writeAll(in, input));
  lseek(in, 0, SEEK_SET);
  const int out = memfd_create("out", 0);
  server.run(in, out);
  close(in);
  std::string written(static_cast<size_t>(lseek(out, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(out, written.data(), written.size(), 0), static_cast<ssize_t>(written.size()));
  close(out);
  return written;
}

const std::string PARSE_ERROR =
    "{\"error\":{\"code\":-32700,\"message\":\"Parse error\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n";

std::string pong(int id) {
  return "{\"id\":" + std::to_string(id) + ",\"jsonrpc\":\"2.0\",\"result\":{}}\n";
}

TEST_F(McpServerTest, OverlongAndOverdeepLinesAreParseErrorsAndTheLoopGoesOn) {
  const std::string ping = "{\"id\":1,\"method\":\"ping\"}";
  // Padded with blanks to exactly the limit: still read and answered.
  const std::string atLimit = ping + std::string(MAX_LINE_BYTES - ping.size(), ' ');
  const std::string overLimit = "{\"id\":2,\"method\":\"ping\",\"p\":\"" +
                                std::string(MAX_LINE_BYTES, 'x') + "\"}";
  std::string deep = "{\"id\":3,\"method\":\"ping\",\"params\":";
  for (int i = 0; i < 19000; ++i) deep += '[';
  for (int i = 0; i < 19000; ++i) deep += ']';
  deep += "}";
  const std::string input = atLimit + "\n" + overLimit + "\n" + deep + "\n{\"id\":4,\"method\":\"ping\"}\n";
  EXPECT_EQ(serveLarge(server, input), pong(1) + PARSE_ERROR + PARSE_ERROR + pong(4));
}

TEST_F(McpServerTest, NothingStartsOnceTheShutdownHasBegun) {
  std::vector<std::string> ran;
  server.registerTool(toolReturning("stop", [&](const Args&) {
    ran.push_back("stop");
    server.beginShutdown();  // as the signal thread does while a call runs
    return JSON("stopping");
  }));
  server.registerTool(toolReturning("later", [&](const Args&) {
    ran.push_back("later");
    return JSON("too late");
  }));
  const auto callLine = [](int id, const char* tool) {
    return "{\"id\":" + std::to_string(id) +
           ",\"method\":\"tools/call\",\"params\":{\"name\":\"" + tool + "\"}}";
  };
  // The running call is answered; the rest of its batch and every queued line never start.
  const std::string written =
      serveLarge(server, "[" + callLine(1, "stop") + "," + callLine(2, "later") + "]\n" +
                             callLine(3, "later") + "\n");
  EXPECT_EQ(ran, std::vector<std::string>{"stop"});
  EXPECT_EQ(written,
            "[{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{\"content\":[{\"text\":\"stopping\","
            "\"type\":\"text\"}],\"isError\":false}}]\n");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST_F(McpServerTest, RunSaysWhyItStoppedAndNeverEndsTheProcess) {
  server.registerTool(toolReturning("stop", [&](const Args&) {
    server.beginShutdown();
    return JSON("stopping");
  }));
  const std::string ping = "{\"id\":1,\"method\":\"ping\"}\n";
  const std::string stop = "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"stop\"}}\n";
  signal(SIGPIPE, SIG_IGN);
  struct Case {
    const char* name;
    std::string input;
    bool readerGone;
    MCPServer::StopReason reason;
  };
  const Case cases[] = {
      {"input ends", ping + ping, false, MCPServer::StopReason::inputEnded},
      {"nobody reads the answers", ping + ping, true, MCPServer::StopReason::outputClosed},
      {"a shutdown begins", stop + ping, false, MCPServer::StopReason::shuttingDown},
  };
  for (const Case& c : cases) {  // the shutdown comes last: it is for good
    const int in = memfd_create("in", 0);
    ASSERT_TRUE(writeAll(in, c.input));
    lseek(in, 0, SEEK_SET);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    if (c.readerGone) close(out[0]);
    EXPECT_EQ(server.run(in, out[1]), c.reason) << c.name;
    close(in);
    close(out[1]);
    if (!c.readerGone) close(out[0]);
  }
}

}  // namespace
}  // namespace corvane
