#pragma once
// The MCP server: JSON-RPC 2.0 over a pair of file descriptors, one JSON text per line.
//
// Single-threaded: `run` reads a line, handles it completely and writes at most one line.
// Each line is handled and answered with `lock` held; shutdown takes the same lock from another
// thread and never gives it back, so no handler starts after shutdown began, and a running one
// finishes and has its answer written.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/Json.hpp"
#include "mcp/LineReader.hpp"
#include "mcp/Tool.hpp"

namespace corvane {

class MCPServer {
 public:
  MCPServer(std::string name, std::string version, std::string instructions);

  // Registers a tool; a second registration replaces it but keeps its first position.
  void registerTool(Tool tool);

  // Serves until the input reaches its end (or fails). Responses go to `outFd`.
  void run(int inFd = 0, int outFd = 1);

  // The response to one parsed message, or no value when nothing is to be written. Takes the
  // lock for the message, as the loop does for each line.
  std::optional<JSON> handle(const JSON& message);

  static JSON result(const JSON& id, JSON result);
  static JSON errorResponse(const JSON& id, int code, std::string_view message);

  // Writes one message as one compact line; "null" when the message cannot be written.
  void send(const JSON& message, int outFd = 1);

  // Called when a response cannot be written because the reader has gone away. The default
  // logs and ends the process with status 0; the entry point routes it to the orderly shutdown.
  std::function<void()> onOutputClosed;

  const std::string& name() const { return name_; }
  const std::string& version() const { return version_; }
  const std::string& instructions() const { return instructions_; }
  const std::vector<std::string>& order() const { return order_; }

  // Marks the start of the shutdown, from any thread, before it takes the lock: from then on no
  // line is read or handled and no further element of a batch starts. Calls already running
  // finish (their pauses are ended through the clock) and are answered.
  void beginShutdown();
  bool stopping() const { return stopping_.load(); }

  std::mutex lock;

 private:
  JSON initialize(const JSON& params) const;
  JSON toolsList() const;
  std::optional<JSON> toolsCall(const JSON& id, const JSON& params);
  // One line read, answered and written with the lock held.
  void handleLine(const LineReader::Line& line, int outFd);
  std::optional<JSON> respond(std::string_view line);  // the lock is held
  std::optional<JSON> dispatch(const JSON& message);   // the lock is held
  bool writeLine(const JSON& message, int outFd);

  std::string name_;
  std::string version_;
  std::string instructions_;
  std::map<std::string, Tool, std::less<>> tools_;
  std::vector<std::string> order_;
  std::atomic<bool> stopping_{false};
};

// The protocol versions understood, newest first; any other request gets the first.
inline constexpr std::string_view PROTOCOL_VERSIONS[] = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                         "2024-11-05"};

}  // namespace corvane
