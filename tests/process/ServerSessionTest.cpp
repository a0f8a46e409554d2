// A whole server session over pipes, as an AI app runs it, and the ways a session ends.

#include <gtest/gtest.h>
#include <signal.h>

#include "Subprocess.hpp"

namespace corvane::testing {
namespace {

TEST(ServerSession, LineByLine) {
  Subprocess server({binaryPath()});
  const std::pair<std::string, std::string> exchanges[] = {
      {"{\n", R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {R"([{"id":"a","method":"ping"},{"method":"notifications/initialized"},{"id":null,"method":"x/y"}])" "\n",
       R"([{"id":"a","jsonrpc":"2.0","result":{}},{"error":{"code":-32601,"message":"Method not found: x/y"},"id":null,"jsonrpc":"2.0"}])"},
      {R"({"id":2,"method":"tools/call","params":{"name":"release_window"}})" "\n",
       R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"No window was selected.","type":"text"}],"isError":false}})"},
      {R"({"id":3,"method":"tools/call","params":{"name":"missing"}})" "\n",
       R"({"error":{"code":-32602,"message":"Unknown tool: missing"},"id":3,"jsonrpc":"2.0"})"},
  };
  for (const auto& [request, response] : exchanges) {
    // Lines that get no answer go first, so a stray answer would show up in place of the next one.
    server.write("\n  \n42\n\"s\"\n[]\n" R"({"method":"ping"})" "\n");
    server.write(request);
    EXPECT_EQ(server.readLine(), response) << request;
  }
  const auto end = server.wait();
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.out, "");
}

TEST(ServerSession, InitializeVersionsAndTheLog) {
  Subprocess server({binaryPath()}, {{"KEYS_DEFAULT_APP", std::nullopt}, {"KEYS_ACTIVATE", "0"}});
  const std::pair<std::string, std::string> versions[] = {
      {"2025-11-25", "2025-11-25"}, {"2025-06-18", "2025-06-18"}, {"2025-03-26", "2025-03-26"},
      {"2024-11-05", "2024-11-05"}, {"2099-01-01", "2025-11-25"}};
  for (const auto& [asked, answered] : versions) {
    server.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" + asked +
                 R"(","clientInfo":{"name":"probe"}}})" "\n");
    const auto line = server.readLine();
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(R"("protocolVersion":")" + answered + "\""), std::string::npos) << asked;
    EXPECT_TRUE(server.waitForStderr("[corvane-mcp] client: probe (protocol " + answered + ")\n"));
  }
  const auto end = server.wait();
  EXPECT_EQ(end.status, 0);
  EXPECT_NE(end.err.find(" [corvane-mcp] starting v2.1.5; default_app='' activate=False responsible=nil\n"),
            std::string::npos);
  EXPECT_NE(end.err.find(" [corvane-mcp] stdin closed; exiting\n"), std::string::npos);
}

TEST(ServerSession, ACaptureLimitTheServerRefusesIsNamedOnceInTheLog) {
  Subprocess server({binaryPath()}, {{"CORVANE_MCP_CAPTURE_MAX_EDGE", "huge"},
                                     {"CORVANE_MCP_CAPTURE_MAX_BYTES", "700000"}});
  const auto end = server.wait();
  EXPECT_EQ(end.status, 0);
  const std::string line =
      " [corvane-mcp] CORVANE_MCP_CAPTURE_MAX_EDGE='huge' is not a whole number from 64 to 32768; "
      "using the default, no limit\n";
  const size_t at = end.err.find(line);
  EXPECT_NE(at, std::string::npos) << end.err;
  EXPECT_EQ(end.err.find(line, at + 1), std::string::npos) << "said once";
  EXPECT_EQ(end.err.find("CORVANE_MCP_CAPTURE_MAX_BYTES"), std::string::npos) << "a good value is quiet";
}

TEST(ServerSession, TerminationSignalsWhileIdleExitZero) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    Subprocess server({binaryPath()});
    ASSERT_TRUE(server.waitForStderr("starting v2.1.5"));
    server.write(R"({"id":1,"method":"ping"})" "\n");
    ASSERT_TRUE(server.readLine());
    server.sendSignal(sig);
    // Standard input stays open: the signal alone must end the process.
    const auto end = server.waitKeepingStdinOpen();
    EXPECT_EQ(end.signal, 0) << sig;
    EXPECT_EQ(end.status, 0) << sig;
    EXPECT_EQ(end.err.find("stdin closed"), std::string::npos) << sig;
  }
}

TEST(ServerSession, ClientGoneFromStandardOutput) {
  Subprocess server({binaryPath()});
  ASSERT_TRUE(server.waitForStderr("starting v2.1.5"));
  server.closeStdout();
  server.write(R"({"id":1,"method":"ping"})" "\n");
  EXPECT_TRUE(server.waitForStderr("[corvane-mcp] stdout closed; exiting\n"));
  const auto end = server.wait();
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, 0);
}

}  // namespace
}  // namespace corvane::testing
