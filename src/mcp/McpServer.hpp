#pragma once
// The MCP server: JSON-RPC 2.0 over a pair of file descriptors, one JSON text per line.
//
// Single-threaded: `run` reads a line, handles it completely and writes at most one line.
// Each line is handled and answered with the server's lock held; stop() takes the same lock from
// another thread and hands it to its caller, so no handler starts after the shutdown began, and
// a running one finishes and has its answer written. The server never ends the process: run()
// says why it returned, and the caller decides.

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

  enum class StopReason {
    inputEnded,    // the input reached its end or could not be read
    outputClosed,  // an answer could not be written: the reader has gone away
    shuttingDown,  // beginShutdown() was called
  };

  // Serves until one of the reasons above. Responses go to `outFd`.
  StopReason run(int inFd = 0, int outFd = 1);

  // The response to one parsed message, or no value when nothing is to be written. Takes the
  // lock for the message, as the loop does for each line.
  std::optional<JSON> handle(const JSON& message);

  static JSON result(const JSON& id, JSON result);
  static JSON errorResponse(const JSON& id, int code, std::string_view message);

  // Writes one message as one compact line; "null" when the message cannot be written.
  void send(const JSON& message, int outFd = 1);

  // Called when a response cannot be written because the reader has gone away (run() then
  // returns outputClosed). Nothing by default.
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

  // Begins the shutdown and waits until no line is being handled; the caller keeps the lock for
  // as long as the server must stay stopped (for good, in the server role: the process ends
  // while holding it).
  [[nodiscard]] std::unique_lock<std::mutex> stop();
  // True while a line or message is being handled (the lock is held for it).
  bool busy() const;

 private:
  JSON initialize(const JSON& params) const;
  JSON toolsList() const;
  std::optional<JSON> toolsCall(const JSON& id, const JSON& params);
  // One line read, answered and written with the lock held; false when the answer could not
  // be written.
  bool handleLine(const LineReader::Line& line, int outFd);
  std::optional<JSON> respond(std::string_view line);  // the lock is held
  std::optional<JSON> dispatch(const JSON& message);   // the lock is held
  bool writeLine(const JSON& message, int outFd);

  std::string name_;
  std::string version_;
  std::string instructions_;
  std::map<std::string, Tool, std::less<>> tools_;
  std::vector<std::string> order_;
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::atomic<bool> handling_{false};
  // Marks a line or message as being handled for the lifetime of the object.
  struct Handling {
    explicit Handling(std::atomic<bool>& flag) : flag_(flag) { flag_.store(true); }
    ~Handling() { flag_.store(false); }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;
    std::atomic<bool>& flag_;
  };
};

// The protocol versions understood, newest first; any other request gets the first.
inline constexpr std::string_view PROTOCOL_VERSIONS[] = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                         "2024-11-05"};

}  // namespace corvane
