#pragma once
// The server role's lifecycle: termination signals become an orderly shutdown that lets a
// running tool call finish, undoes what the server left behind, and ends the process.

#include <functional>

#include "mcp/McpServer.hpp"

namespace corvane {

// Restores state the server left in another app (the mirroring app's mouse mode). Runs inside
// shutdown with the server lock held; set once before the server starts.
void setShutdownRestore(std::function<void()> restore);

// Stops new lines, cuts the pauses of a running tool call short (it releases what it pressed
// and is answered), takes the server lock for good, runs the restore step, lets go of every key
// and button still held and gives back what was borrowed from the desktop, flushes the standard
// streams and ends the process with `status`.
// _exit rather than exit: the main thread may still be inside a read or a handler, and static
// destructors must not run under it.
[[noreturn]] void shutdown(MCPServer& server, int status);

// Blocks SIGTERM, SIGINT and SIGHUP in the calling thread. The first thing main does, before
// any thread is started (the X connection starts a few), so that every thread inherits the
// blocked mask and only the server's signal thread ever takes one of them.
void blockTerminationSignals();
// Gives them back to the calling thread, for the roles that are not the server: their default
// action ends the process, as a command-line tool's should.
void unblockTerminationSignals();

// Ignores SIGPIPE and hands SIGTERM, SIGINT and SIGHUP to a dedicated thread that calls
// shutdown(server, 0). The signals must be blocked in every thread by then
// (blockTerminationSignals).
void installShutdownSignals(MCPServer& server);

// The whole server role: signals, start line, the loop, "stdin closed; exiting", shutdown.
[[noreturn]] void runServerRole(MCPServer& server, const std::string& responsible);

}  // namespace corvane
