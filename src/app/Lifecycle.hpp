#pragma once
// The server role's lifecycle: termination signals become an orderly shutdown that lets a
// running tool call finish, undoes what the server left behind, and ends the process.

#include <functional>
#include <string>

#include "keys/Config.hpp"
#include "mcp/McpServer.hpp"
#include "platform/Platform.hpp"

namespace corvane {

// Blocks the termination signals (SIGTERM, SIGINT, SIGHUP and the others of
// os::TERMINATION_SIGNALS) in the calling thread. The first thing main does, before
// any thread is started (the X connection starts a few), so that every thread inherits the
// blocked mask and only the server's signal thread ever takes one of them.
void blockTerminationSignals();
// Gives them back to the calling thread, for the roles that are not the server: their default
// action ends the process, as a command-line tool's should.
void unblockTerminationSignals();

// What the server role works on. `restore` puts back state the server left in another app (the
// mirroring app's mouse mode); it runs inside shutdown with the server lock held.
struct ServerRole {
  MCPServer& server;
  Platform& platform;
  const Settings& settings;
  std::string responsible;  // the responsible process's name for the start line
  std::function<void()> restore;
};

// The whole server role: signals, start line, the loop, "stdin closed; exiting", shutdown.
// A termination signal stops new lines, cuts the pauses of a running tool call short (it
// releases what it pressed and is answered), takes the server lock for good, runs the restore
// step, lets go of every key and button still held, gives back what was borrowed from the
// desktop, flushes the standard streams and ends the process with _exit (the main thread may
// still be inside a read or a handler, and static destructors must not run under it).
// The shutdown keeps a pointer to `role`, so it must live until the process ends.
[[noreturn]] void runServerRole(const ServerRole& role);

}  // namespace corvane
