#pragma once
// What every AI-app connection shares: the launch entry written into an app, the connection
// status with its labels, the connection error, and the interface each supported app implements.

#include <array>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace corvane {

// The server name under which the entry is stored in every AI app; no other name is written.
inline constexpr const char* CLIENT_SERVER_NAME = "corvane-mcp";

// How an AI app starts the server.
struct ServerEntry {
  std::string command;                     // absolute path of the executable
  std::map<std::string, std::string> env;  // set for the server process; iterates by name
  friend bool operator==(const ServerEntry&, const ServerEntry&) = default;
};

// The settings that choose the desktop backend. Set while connecting, they are written into the
// entry too, so the app starts the server on the same desktop (the simulated one, for a demo or
// a test) as the terminal that connected it.
inline constexpr std::array<const char*, 3> PASSED_THROUGH{
    "CORVANE_MCP_PLATFORM", "CORVANE_MCP_SIM", "CORVANE_MCP_SIM_JOURNAL"};

// The limits on captures, passed on whenever they are set, so that the app receives images
// sized as the user chose for it.
inline constexpr std::array<const char*, 2> CAPTURE_LIMITS{"CORVANE_MCP_CAPTURE_MAX_EDGE",
                                                           "CORVANE_MCP_CAPTURE_MAX_BYTES"};

// The program's one entry: this executable, told to select the mirroring app's window itself;
// plus the PASSED_THROUGH settings when CORVANE_MCP_PLATFORM is set and non-empty (the other two
// mean nothing without it), their file names made absolute; plus the CAPTURE_LIMITS that are set.
ServerEntry thisProgramEntry();

// "NAME=value" for each PASSED_THROUGH setting the entry carries, in that order.
std::vector<std::string> passedThroughSettings(const ServerEntry& entry);
// The same for the CAPTURE_LIMITS.
std::vector<std::string> passedCaptureLimits(const ServerEntry& entry);
// "NAME=value" for each PASSED_THROUGH setting, then each of the CAPTURE_LIMITS, in `env`.
std::vector<std::string> passedSettingsOf(const std::map<std::string, std::string>& env);

// What --install says, and the setup window after "Connected ...", about the settings the
// entry passes on: one sentence for the backend settings, one for the capture limits; none
// when it passes neither.
std::vector<std::string> passedOnSentences(const ServerEntry& entry, const std::string& appName);

// Throws InstallError when a text of the entry is not valid UTF-8. No configuration can hold
// such a path: JSON would get a replacement character and TOML invalid text, and either way the
// app would be connected to a program that does not exist.
void requireUtf8(const ServerEntry& entry);

// Throws InstallError when the server, started with the entry's settings, would stop at once
// (an unknown backend, a scenario file that cannot be loaded): the app would show a server
// that fails on every start while this program said "Connected". The check is the server's
// own start-up check, so the two cannot disagree.
void requireStartable(const ServerEntry& entry);

class ClientStatus {
 public:
  enum class Case { unreadable, notInstalled, notConnected, connected, connectedElsewhere };

  static ClientStatus unreadable(std::string errorText) {
    return ClientStatus(Case::unreadable, std::move(errorText));
  }
  static ClientStatus notInstalled() { return ClientStatus(Case::notInstalled); }
  static ClientStatus notConnected() { return ClientStatus(Case::notConnected); }
  // `passes`: the settings the entry passes on beyond KEYS_DEFAULT_APP (passedSettingsOf).
  static ClientStatus connected(std::vector<std::string> passes = {}) {
    ClientStatus status(Case::connected);
    status.passes_ = std::move(passes);
    return status;
  }
  static ClientStatus connectedElsewhere() { return ClientStatus(Case::connectedElsewhere); }

  Case kind() const { return case_; }
  // The error text of `unreadable`; empty for every other case.
  const std::string& errorText() const { return errorText_; }
  const std::vector<std::string>& passes() const { return passes_; }
  // The text shown to the user: "Connected (simulated desktop)" and the like when the entry
  // passes settings on.
  std::string label() const;

  friend bool operator==(const ClientStatus&, const ClientStatus&) = default;

 private:
  explicit ClientStatus(Case c, std::string errorText = {})
      : case_(c), errorText_(std::move(errorText)) {}
  Case case_;
  std::string errorText_;
  std::vector<std::string> passes_;
};

// What one configuration file of an app says, for --status to show where it looked.
struct FileStatus {
  std::string path;
  ClientStatus status;
  friend bool operator==(const FileStatus&, const FileStatus&) = default;
};

// One status for an app whose copies read several files: the first file's that needs attention
// (unreadable, then connected to a different copy, then not connected), else the first's.
ClientStatus combinedStatus(const std::vector<FileStatus>& files);

// Whether the command written in an app's entry starts this program: the same path, or a
// symbolic link (/usr/bin/corvane-mcp) that resolves to `ours`, which is already resolved.
bool isThisProgram(const std::string& written, const std::string& ours);

// A connection failure that the connection code detected itself; `description` is one complete
// sentence for the user. Failures of the operating system travel as std::system_error.
struct InstallError : std::exception {
  explicit InstallError(std::string text) : description(std::move(text)) {}
  const char* what() const noexcept override { return description.c_str(); }
  std::string description;
};

// The text of any failure of a connection operation, as the user sees it.
std::string errorText(const std::exception& error);

// One supported AI app. Implementations are immutable and read the app's configuration anew on
// every call, so one instance serves the whole process.
class MCPClient {
 public:
  virtual ~MCPClient() = default;
  virtual const std::string& id() const = 0;           // command-line identifier
  virtual const std::string& name() const = 0;         // display name
  virtual const std::string& restartHint() const = 0;  // how to make the app load a change
  virtual bool isInstalled() const = 0;
  // Never throws: a configuration that cannot be read is reported in the status.
  virtual ClientStatus status(const ServerEntry& entry) const = 0;
  // Adds or replaces our entry; throws InstallError or std::system_error.
  virtual void install(const ServerEntry& entry) const = 0;
  // Removes our entry; throws InstallError or std::system_error.
  virtual void uninstall() const = 0;
  // The configuration files status() reads, each with its own status. Never throws.
  virtual std::vector<FileStatus> statusByFile(const ServerEntry&) const { return {}; }
};

}  // namespace corvane
