#include "mcp/McpServer.hpp"

#include <algorithm>

#include "base/WriteAll.hpp"
#include "mcp/LineReader.hpp"
#include "base/Log.hpp"
#include "text/Unicode.hpp"

namespace corvane {

MCPServer::MCPServer(std::string name, std::string version, std::string instructions)
    : name_(std::move(name)),
      version_(std::move(version)),
      instructions_(std::move(instructions)) {}

void MCPServer::registerTool(Tool tool) {
  if (!tools_.contains(tool.name)) order_.push_back(tool.name);
  std::string key = tool.name;
  tools_.insert_or_assign(std::move(key), std::move(tool));
}

MCPServer::StopReason MCPServer::run(int inFd, int outFd) {
  LineReader reader(inFd);
  while (!stopping()) {
    const auto line = reader.next();
    if (!line) return stopping() ? StopReason::shuttingDown : StopReason::inputEnded;
    if (!handleLine(*line, outFd)) return StopReason::outputClosed;
  }
  return StopReason::shuttingDown;
}

std::unique_lock<std::mutex> MCPServer::stop() {
  beginShutdown();
  return std::unique_lock<std::mutex>(lock_);
}

bool MCPServer::busy() const { return handling_.load(); }

void MCPServer::beginShutdown() { stopping_.store(true); }

bool MCPServer::handleLine(const LineReader::Line& line, int outFd) {
  // The answer is written before the lock is let go: a shutdown waiting for the lock must not
  // end the process between a tool call finishing and its answer leaving.
  std::unique_lock<std::mutex> held(lock_);
  // The lock is not fair: this thread may win it back from a shutdown that is already waiting.
  if (stopping()) return true;
  const Handling handling(handling_);
  // A line over the limit was never held whole; it is answered as text that does not parse.
  const auto response =
      line.tooLong ? std::optional(errorResponse(nullptr, -32700, "Parse error")) : respond(line.text);
  const bool written = !response || writeLine(*response, outFd);
  held.unlock();
  if (!written && onOutputClosed) onOutputClosed();
  return written;
}

std::optional<JSON> MCPServer::respond(std::string_view raw) {
  const std::string repaired = text::isValidUtf8(raw) ? std::string(raw) : text::repairUtf8(raw);
  const std::string_view line = text::trimWhitespaceAndNewlines(repaired);
  if (line.empty()) return std::nullopt;
  const auto message = readJSON(line, ReadMode::fragmentsAllowed);
  if (!message) return errorResponse(nullptr, -32700, "Parse error");
  if (message->isArray()) {
    JSON::Array responses;
    for (const auto& element : message->asArray()) {
      if (stopping()) break;  // the rest of a batch would start after the shutdown began
      if (auto response = dispatch(element)) responses.push_back(std::move(*response));
    }
    if (responses.empty()) return std::nullopt;
    return JSON(std::move(responses));
  }
  return dispatch(*message);
}

std::optional<JSON> MCPServer::handle(const JSON& message) {
  std::lock_guard<std::mutex> held(lock_);
  const Handling handling(handling_);
  return dispatch(message);
}

std::optional<JSON> MCPServer::dispatch(const JSON& message) {
  const JSON* method = message.find("method");
  if (!method || !method->isString()) return std::nullopt;
  const JSON* id = message.find("id");
  if (!id) return std::nullopt;  // a notification: nothing runs
  const JSON* given = message.find("params");
  const JSON params = given && given->isObject() ? *given : JSON::object();

  const std::string& name = method->asString();
  if (name == "initialize") return result(*id, initialize(params));
  if (name == "ping") return result(*id, JSON::object());
  if (name == "tools/list") return result(*id, toolsList());
  if (name == "tools/call") return toolsCall(*id, params);
  return errorResponse(*id, -32601, "Method not found: " + name);
}

JSON MCPServer::initialize(const JSON& params) const {
  const JSON* requested = params.find("protocolVersion");
  std::string version(PROTOCOL_VERSIONS[0]);
  if (requested && requested->isString() &&
      std::find(std::begin(PROTOCOL_VERSIONS), std::end(PROTOCOL_VERSIONS),
                requested->asString()) != std::end(PROTOCOL_VERSIONS))
    version = requested->asString();

  if (const JSON* info = params.find("clientInfo")) {
    if (const JSON* client = info->find("name"); client && client->isString())
      log("client: " + client->asString() + " (protocol " + version + ")");
  }
  return JSON::object({
      {"protocolVersion", version},
      {"capabilities", JSON::object({{"tools", JSON::object({{"listChanged", false}})}})},
      {"serverInfo", JSON::object({{"name", name_}, {"version", version_}})},
      {"instructions", instructions_},
  });
}

JSON MCPServer::toolsList() const {
  JSON::Array list;
  for (const auto& name : order_) {
    const auto it = tools_.find(name);
    if (it == tools_.end()) continue;
    list.push_back(JSON::object({{"name", it->second.name},
                                 {"description", it->second.description},
                                 {"inputSchema", it->second.inputSchema}}));
  }
  return JSON::object({{"tools", JSON(std::move(list))}});
}

namespace {

JSON textItem(std::string text) { return JSON::object({{"type", "text"}, {"text", std::move(text)}}); }

JSON toolResult(JSON content, bool isError) {
  return JSON::object({{"content", std::move(content)}, {"isError", isError}});
}

JSON successResult(const ToolResult& answer) {
  JSON::Array items{textItem(answer.text())};
  if (const auto& image = answer.image()) {
    items.push_back(JSON::object(
        {{"type", "image"}, {"mimeType", image->mimeType}, {"data", image->base64}}));
  }
  return toolResult(JSON(std::move(items)), false);
}

}  // namespace

std::optional<JSON> MCPServer::toolsCall(const JSON& id, const JSON& params) {
  const JSON* name = params.find("name");
  const auto it = name && name->isString() ? tools_.find(name->asString()) : tools_.end();
  if (it == tools_.end())
    return errorResponse(id, -32602,
                         "Unknown tool: " + (name && name->isString() ? name->asString() : ""));

  const JSON* given = params.find("arguments");
  const Args args(given && given->isObject() ? given->asObject() : JSON::Object{});

  JSON outcome;  // the caller holds the lock
  try {
    outcome = successResult(it->second.handler(args));
  } catch (const ToolError& e) {
    outcome = toolResult(JSON::array({textItem(e.message())}), true);
  } catch (const std::exception& e) {
    outcome = toolResult(JSON::array({textItem(e.what())}), true);
  } catch (...) {
    outcome = toolResult(JSON::array({textItem("unknown error")}), true);
  }
  return result(id, std::move(outcome));
}

JSON MCPServer::result(const JSON& id, JSON result) {
  return JSON::object({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

JSON MCPServer::errorResponse(const JSON& id, int code, std::string_view message) {
  return JSON::object({{"jsonrpc", "2.0"},
                       {"id", id},
                       {"error", JSON::object({{"code", code}, {"message", message}})}});
}

void MCPServer::send(const JSON& message, int outFd) {
  if (!writeLine(message, outFd) && onOutputClosed) onOutputClosed();
}

bool MCPServer::writeLine(const JSON& message, int outFd) {
  auto text = writeJSON(message, WriteMode::compact);
  std::string line = text ? std::move(*text) : "null";
  line += '\n';
  return writeAll(outFd, line);
}

}  // namespace corvane
